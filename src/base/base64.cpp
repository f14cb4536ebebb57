/*
 * Encodes through OpenSSL and decodes by hand, which lets the decoder name the offset of a bad
 * symbol and refuse loose padding.
 */
#include "base/base64.h"

#include <cstdint>

#include <openssl/evp.h>

namespace vantrel {

std::string base64_encode(std::string_view bytes) {
    std::string text;
    // EVP_EncodeBlock writes 4 characters per 3 bytes and a final NUL.
    text.resize((bytes.size() + 2) / 3 * 4 + 1);
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    // Drops the final NUL, which the returned count leaves out: one input byte needs a buffer of 5
    // and gives 4 characters.
    text.resize(static_cast<std::size_t>(written));
    return text;
}

namespace {

int sextet_of(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

Result<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return Error("Base64 text length is not a multiple of 4");
    std::size_t padding = 0;
    // Non-empty text has at least 4 characters here, so the index size() - 2 is in range.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    // Stops before the counted padding; a "=" further forward is refused as an invalid symbol.
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        const int sextet = sextet_of(text[i]);
        if (sextet < 0) return Error("invalid Base64 symbol at offset " + std::to_string(i));
        // Four sextets fill 24 bits, or three bytes: "TWFu" gives 19, 22, 5 and 46, which is
        // "Man".
        group = group << 6 | static_cast<std::uint32_t>(sextet);
        if (i % 4 == 3) {
            bytes.push_back(static_cast<char>(group >> 16));
            bytes.push_back(static_cast<char>(group >> 8));
            bytes.push_back(static_cast<char>(group));
            group = 0;
        }
    }
    // The bits a padded group drops must be zero, so each text has one
    // meaning.
    if (padding == 1) {
        if (group & 0x3) return Error("invalid Base64 padding");
        bytes.push_back(static_cast<char>(group >> 10));
        bytes.push_back(static_cast<char>(group >> 2));
    } else if (padding == 2) {
        // Two sextets hold 12 bits, of which the upper 8 are the byte. "TQ==" gives 1232, whose
        // low 4 bits are zero, and 1232 >> 4 is 77, "M"; "TR==" gives 1233 and is refused.
        if (group & 0xf) return Error("invalid Base64 padding");
        bytes.push_back(static_cast<char>(group >> 4));
    }
    return bytes;
}

}  // namespace vantrel
