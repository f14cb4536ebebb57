/*
 * Converts UUIDs between 16 bytes and text. parse_uuid picks the form by length alone, strips any
 * wrapping and passes the rest down to parse_hex_digits, where a wrong digit gives nullopt;
 * new_uuid_v4 fills the bytes from libuuid and shares format_uuid.
 */
#include "base/uuid.h"

#include <uuid/uuid.h>

namespace vantrel {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads 32 characters unchecked, so callers settle the length first. The pair "a7" gives 10 * 16 +
// 7 = 167.
std::optional<UuidBytes> parse_hex_digits(std::string_view digits) {
    UuidBytes bytes{};
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = hex_value(digits[2 * i]);
        const int low = hex_value(digits[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

std::optional<UuidBytes> parse_hyphenated(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen_slot = i == 8 || i == 13 || i == 18 || i == 23;
        // Refuses both a missing hyphen and one in a digit's place, so exactly 32 characters are
        // left for parse_hex_digits.
        if (hyphen_slot != (text[i] == '-')) return std::nullopt;
        if (!hyphen_slot) digits.push_back(text[i]);
    }
    return parse_hex_digits(digits);
}

}  // namespace

std::string new_uuid_v4() {
    uuid_t raw;
    // libuuid sets the version and variant bits itself.
    uuid_generate_random(raw);
    UuidBytes bytes;
    for (std::size_t i = 0; i < 16; ++i) bytes[i] = raw[i];
    return format_uuid(bytes);
}

std::string format_uuid(const UuidBytes& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        // Hyphens go before bytes 4, 6, 8 and 10, which gives the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 15]);
    }
    return text;
}

std::optional<UuidBytes> parse_uuid(std::string_view text) {
    if (text.size() == 32) return parse_hex_digits(text);
    if (text.size() == 36) return parse_hyphenated(text);
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        return parse_hyphenated(text.substr(1, 36));
    constexpr std::string_view kUrnPrefix = "urn:uuid:";
    // 45 is the 9 characters of the prefix plus 36; the prefix is matched in lower case only.
    if (text.size() == 45 && text.substr(0, kUrnPrefix.size()) == kUrnPrefix)
        return parse_hyphenated(text.substr(kUrnPrefix.size()));
    return std::nullopt;
}

}  // namespace vantrel
