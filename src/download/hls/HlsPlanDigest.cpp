/*
 * Feeds the fields of a piece list that decide the stream's bytes into SHA-256 through OpenSSL's
 * EVP interface and returns the result as hex. The piece count goes first, then each piece's kind,
 * address, range, key method, key address and IV, in order, each ended by a line feed.
 */
#include "download/hls/HlsPlanDigest.h"

#include "download/hls/HlsError.h"

#include <memory>
#include <openssl/evp.h>

namespace vidmora {
namespace {

class Sha256 {
public:
    Sha256() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) {
            throw HlsError("cannot set up SHA-256");
        }
    }

    // Each field ends with a byte that no field holds, so that no two plans read the same.
    void field(const std::string& text) {
        add(text.data(), text.size());
        add("\n", 1);
    }
    // Numbers are hashed as decimal text, so 1000 and "1000" would read the same; a field's
    // position is what keeps them apart.
    void field(std::int64_t number) { field(std::to_string(number)); }

    std::string hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context_.get(), digest, &length) != 1) {
            throw HlsError("cannot compute SHA-256");
        }
        static const char* const digits = "0123456789abcdef";
        std::string text;
        for (unsigned int i = 0; i < length; ++i) {
            // Each byte becomes two lowercase hex digits, high half first: 0xA7 gives "a7", so the
            // 32 bytes of SHA-256 give 64 characters.
            text += digits[digest[i] >> 4];
            text += digits[digest[i] & 15];
        }
        return text;
    }

private:
    void add(const char* data, std::size_t size) {
        if (EVP_DigestUpdate(context_.get(), data, size) != 1) {
            throw HlsError("cannot compute SHA-256");
        }
    }

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
};

} // namespace

std::string HlsPlanDigest(const std::vector<HlsPiece>& pieces) {
    Sha256 sha;
    sha.field(static_cast<std::int64_t>(pieces.size()));
    for (const HlsPiece& piece : pieces) {
        // Addresses are URLs and hold no line break, so none can pass for two fields.
        sha.field(piece.initSection ? "map" : "segment");
        sha.field(piece.uri);
        // The parser accepts no negative offsets or lengths, so -1 marks a missing range and
        // cannot match a real one.
        sha.field(piece.range ? piece.range->offset : -1);
        sha.field(piece.range ? piece.range->length : -1);
        sha.field(piece.key.methodName);
        sha.field(piece.key.uri);
        sha.field(std::string(piece.iv.begin(), piece.iv.end()));
    }
    return sha.hex();
}

} // namespace vidmora
