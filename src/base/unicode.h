#pragma once
// UTF-8 helpers: display texts are counted in Unicode scalar values.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

bool is_valid_utf8(std::string_view bytes);
// Invalid sequences become U+FFFD, one per maximal invalid subpart.
std::string lossy_utf8(std::string_view bytes);

// Scalar values of valid UTF-8 text.
std::size_t count_scalar_values(std::string_view text);
// The first `count` scalar values of valid UTF-8 text.
std::string_view prefix_scalar_values(std::string_view text, std::size_t count);

// Removes leading and trailing characters with the Unicode White_Space property.
std::string_view trim_white_space(std::string_view text);
bool is_unicode_white_space(char32_t c);

// The last `count` scalar values of valid UTF-8 text, in their order; the
// whole text when it has no more.
std::string_view tail_chars(std::string_view text, std::size_t count);

// Decodes the scalar value at `offset` of valid UTF-8 and advances `offset`.
char32_t next_scalar(std::string_view text, std::size_t& offset);
void append_utf8(std::string& out, char32_t c);

// Unicode lower-case mapping of the whole text (full case mapping).
std::string to_lower_unicode(std::string_view text);
// Unicode upper-case mapping of the whole text (full case mapping: ß → SS).
std::string to_upper_unicode(std::string_view text);

}  // namespace vantrel
