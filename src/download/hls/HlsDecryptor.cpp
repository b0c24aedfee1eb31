/*
 * Decrypts whole AES-128-CBC segments through OpenSSL's EVP interface and builds the default IV
 * from a media sequence number.
 */
#include "download/hls/HlsDecryptor.h"

#include "download/hls/HlsError.h"

#include <memory>
#include <openssl/evp.h>

namespace vidmora {

std::string DecryptHlsAes128(const std::string& data, const HlsAesBlock& key,
                             const HlsAesBlock& iv) {
    // CBC works on 16-byte blocks, and PKCS7 padding always adds at least one byte, so a valid
    // ciphertext is never empty.
    if (data.empty() || data.size() % 16 != 0) {
        throw HlsError("an encrypted segment of " + std::to_string(data.size()) +
                       " bytes is not a whole number of AES blocks");
    }
    // The limit keeps the size, and the size plus the final block, within int for the EVP calls.
    if (data.size() > 0x7FFFFFF0u) {
        throw HlsError("an encrypted segment is too large to decrypt");
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1) {
        throw HlsError("cannot set up AES-128 decryption");
    }
    // The output has room for one block beyond the input, which the OpenSSL update and final calls
    // may need.
    std::string plain(data.size() + 16, '\0');
    auto* output = reinterpret_cast<unsigned char*>(plain.data());
    int written = 0;
    int last = 0;
    if (EVP_DecryptUpdate(context.get(), output, &written,
                          reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), output + written, &last) != 1) {
        throw HlsError("a segment could not be decrypted (wrong key or damaged data)");
    }
    // Dropping what the EVP calls did not write removes the padding. For example, 32 input bytes
    // with 5 padding bytes leave 27.
    plain.resize(static_cast<std::size_t>(written + last));
    return plain;
}

HlsAesBlock HlsIvFromSequence(std::int64_t sequence) {
    HlsAesBlock iv{};
    auto value = static_cast<std::uint64_t>(sequence);
    // Bytes 0 to 7 stay zero, and the low eight bytes of the sequence go in big-endian. For
    // example, 258 gives iv[14] = 0x01 and iv[15] = 0x02.
    for (int i = 15; i >= 8; --i) {
        iv[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
    return iv;
}

} // namespace vidmora
