/*
 * Encrypts with AES-128-CBC through OpenSSL's EVP interface, and builds the HLS default IV from a
 * sequence number.
 */
#include "AesCipher.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace vidmora::demosite {

std::string encryptAes128Cbc(const std::string& plain, const AesBlock& key, const AesBlock& iv) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    // PKCS#7 padding adds 1 to 16 bytes, so this buffer always fits the output. For example, 32
    // bytes in gives 48 out, and the resize trims any slack.
    std::string out(plain.size() + 16, '\0');
    int written = 0;
    int finalWritten = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1 ||
        EVP_EncryptUpdate(context.get(), outBytes, &written,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), outBytes + written, &finalWritten) != 1) {
        throw std::runtime_error("AES-128 encryption failed");
    }
    out.resize(static_cast<size_t>(written + finalWritten));
    return out;
}

AesBlock ivFromSequence(unsigned long long sequence) {
    AesBlock iv{};
    // Only bytes 8 to 15 take the number, with the lowest byte last, and bytes 0 to 7 stay zero.
    // Sequence 7 gives fifteen zero bytes followed by 0x07.
    for (int i = 15; i >= 8; --i) {
        iv[static_cast<size_t>(i)] = static_cast<unsigned char>(sequence & 0xff);
        sequence >>= 8;
    }
    return iv;
}

} // namespace vidmora::demosite
