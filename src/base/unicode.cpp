/*
 * Checks, repairs, counts, slices and case-maps UTF-8 text. The strict byte-by-byte check serves
 * is_valid_utf8 and lossy_utf8; counting, slicing and trimming look only at the lead and
 * continuation bits, so untrusted bytes must go through one of those two first. The functions that
 * return a view allocate nothing and point into the caller's text, which must outlive the result.
 * Case mapping is handed to ICU.
 */
#include "base/unicode.h"

#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

#include <memory>

namespace vantrel {
namespace {

// Length of the valid sequence starting at `i`, or 0 with `invalid_length`
// set to the maximal subpart that must be replaced.
std::size_t valid_sequence_length(std::string_view s, std::size_t i, std::size_t& invalid_length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    // A byte that cannot start a sequence, or a lead with a wrong second byte, is replaced alone.
    invalid_length = 1;
    if (lead < 0x80) return 1;
    std::size_t need;
    // Only the second byte has a range that depends on the lead: E0 and F0 raise `low` to refuse
    // overlong forms, ED lowers `high` to refuse surrogates, and F4 lowers it to stop at U+10FFFF.
    // C0, C1 and F5 upwards fall to the last branch.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) need = 1;
    else if (lead == 0xE0) { need = 2; low = 0xA0; }
    else if (lead >= 0xE1 && lead <= 0xEC) need = 2;
    else if (lead == 0xED) { need = 2; high = 0x9F; }
    else if (lead >= 0xEE && lead <= 0xEF) need = 2;
    else if (lead == 0xF0) { need = 3; low = 0x90; }
    else if (lead >= 0xF1 && lead <= 0xF3) need = 3;
    else if (lead == 0xF4) { need = 3; high = 0x8F; }
    else return 0;
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return 0;
        const unsigned char c = byte(i + k);
        const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi) return 0;
        // The bytes up to `k` fit, so a later failure replaces them as one unit: E2 82 41 fails at
        // 41 with 2, and lossy_utf8 writes one U+FFFD and then "A".
        invalid_length = k + 1;
    }
    return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t invalid = 0;
        const std::size_t n = valid_sequence_length(bytes, i, invalid);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t invalid = 0;
        const std::size_t n = valid_sequence_length(bytes, i, invalid);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // `invalid` is at least 1, so the loop moves on even over bytes that are all invalid.
            i += invalid;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::size_t count_scalar_values(std::string_view text) {
    std::size_t count = 0;
    // Each character has exactly one byte that is not 10xxxxxx, so counting those counts
    // characters without decoding.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string_view prefix_scalar_values(std::string_view text, std::size_t count) {
    std::size_t offset = 0;
    for (std::size_t taken = 0; taken < count && offset < text.size(); ++taken) next_scalar(text, offset);
    return text.substr(0, offset);
}

// `offset` must be below `text.size()`, because the lead byte is read before any check of the
// length.
char32_t next_scalar(std::string_view text, std::size_t& offset) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(offset);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text is shortened, so neither the reads nor `offset`
    // pass the end.
    if (offset + length > text.size()) length = text.size() - offset;
    char32_t value = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (byte(offset + k) & 0x3F);
    offset += length;
    return value;
}

// Expects a scalar value and picks the shortest form: U+00E9 gives C0|3 and 80|29, that is C3 A9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool is_unicode_white_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            // The run of fixed-width spaces; U+200B, just after it, does not count as white space.
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        // next_scalar moves the offset it is given, so a copy is decoded and `begin` advances only
        // over white space.
        std::size_t next = begin;
        if (!is_unicode_white_space(next_scalar(text, next))) break;
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // From the back, the lead byte has to be found before the character can be decoded. Text
        // of white space only has already moved `begin` to the end, so this loop does not run and
        // the result is empty.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t probe = start;
        if (!is_unicode_white_space(next_scalar(text, probe))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

namespace {

using CaseMapping = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// The text itself when ICU cannot map it (invalid UTF-8).
std::string map_case(std::string_view text, CaseMapping mapping) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), ucasemap_close);
    if (U_FAILURE(status)) return std::string(text);
    // Mapping can lengthen the text; the spare 16 bytes let short texts succeed at the first
    // attempt.
    std::string out(text.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // ICU functions do nothing when entered with a failure status, so the overflow of the
        // first attempt must be cleared.
        status = U_ZERO_ERROR;
        const int32_t length = mapping(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                       static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow ICU still returns the full length needed, which makes the second attempt
            // fit.
            out.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::string(text);
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return std::string(text);
}

}  // namespace

std::string to_lower_unicode(std::string_view text) { return map_case(text, ucasemap_utf8ToLower); }

std::string to_upper_unicode(std::string_view text) { return map_case(text, ucasemap_utf8ToUpper); }

std::string_view tail_chars(std::string_view text, std::size_t count) {
    std::size_t start = text.size();
    // Step back over `count` lead bytes; continuation bytes are 10xxxxxx.
    while (count > 0 && start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) --count;
    }
    return text.substr(start);
}

}  // namespace vantrel
