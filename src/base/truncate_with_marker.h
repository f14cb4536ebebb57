#pragma once
// Text cut for size, as models and agents are shown it: cut on a character
// boundary and marked, so that the reader knows to ask for the rest.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

// The UTF-8 text when it has at most `max_bytes` bytes; otherwise its first
// `max_bytes` bytes, moved back to the start of a character that would be
// split, then a line feed and "[后续内容已省略，请按需读取相关部分。]".
std::string truncate_with_marker(std::string_view text, std::size_t max_bytes);

// The largest length of at most `max_bytes` that ends `text` on a character
// boundary (never inside a UTF-8 sequence).
std::size_t utf8_prefix_boundary(std::string_view text, std::size_t max_bytes);

}  // namespace vantrel
