#pragma once
// Single byte ranges of the HTTP Range header, as both media front doors
// understand them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel::media {

// Offsets of the first and the last byte, both inclusive.
struct ByteRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool operator==(const ByteRange&) const = default;
};

// "bytes=a-b", "bytes=a-" or "bytes=-n" against a file of `size` bytes; nullopt
// for anything else, a list of ranges included, and for an empty file.
std::optional<ByteRange> parse_byte_range(std::string_view value, std::uint64_t size);

// A Range value counts only when every byte is visible ASCII or a tab;
// otherwise the request is treated as if it carried none.
bool is_usable_range_value(std::string_view value);

}  // namespace vantrel::media
