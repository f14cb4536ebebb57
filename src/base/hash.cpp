/*
 * Computes SHA-256 through OpenSSL, either in one call or over a context fed in pieces; both ways
 * end in the same hexadecimal conversion. The class owns its context and frees it on destruction.
 */
#include "base/hash.h"

#include <openssl/evp.h>

namespace vantrel {
namespace {

std::string hex_of(const unsigned char* digest, unsigned int length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3c gives "3", then "c". A 32-byte digest becomes 64
        // characters.
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 15]);
    }
    return text;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return hex_of(digest, length);
}

Sha256Digest::Sha256Digest() : context_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(context_, EVP_sha256(), nullptr); }

Sha256Digest::~Sha256Digest() { EVP_MD_CTX_free(context_); }

void Sha256Digest::update(std::string_view bytes) { EVP_DigestUpdate(context_, bytes.data(), bytes.size()); }

std::string Sha256Digest::finish_hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_, digest, &length);
    // Finalising ends the context's current digest, so it must be initialised again before the
    // next update.
    EVP_DigestInit_ex(context_, EVP_sha256(), nullptr);
    return hex_of(digest, length);
}

}  // namespace vantrel
