/*
 * Turns one Range value into inclusive offsets within the file. The suffix form and the explicit
 * form are worked out separately, then share one final bounds test.
 */
#include "media/http_range.h"

#include <algorithm>

#include "base/number_parse.h"

namespace vantrel::media {

std::optional<ByteRange> parse_byte_range(std::string_view value, std::uint64_t size) {
    constexpr std::string_view prefix = "bytes=";
    if (!value.starts_with(prefix)) return std::nullopt;
    value.remove_prefix(prefix.size());
    const auto dash = value.find('-');
    // Refusing an empty file here keeps the size - 1 below from wrapping around.
    if (dash == std::string_view::npos || size == 0) return std::nullopt;
    const std::string_view first = value.substr(0, dash);
    const std::string_view second = value.substr(dash + 1);

    ByteRange range;
    if (first.empty()) {
        const auto suffix = parse_u64(second);
        if (!suffix.ok() || *suffix == 0) return std::nullopt;
        // For 1000 bytes, "bytes=-200" gives 800 to 999, and "bytes=-5000" gives the whole file.
        range.start = *suffix > size ? 0 : size - *suffix;
        range.end = size - 1;
    } else {
        const auto start = parse_u64(first);
        if (!start.ok()) return std::nullopt;
        range.start = *start;
        range.end = size - 1;
        if (!second.empty()) {
            const auto end = parse_u64(second);
            if (!end.ok()) return std::nullopt;
            // An end past the file is cut, not refused: "bytes=900-5000" of 1000 bytes gives 900
            // to 999.
            range.end = std::min(*end, size - 1);
        }
    }
    // Refuses "bytes=1000-" of 1000 bytes and a reversed "bytes=500-400".
    if (range.start >= size || range.end < range.start) return std::nullopt;
    return range;
}

bool is_usable_range_value(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
    });
}

}  // namespace vantrel::media
