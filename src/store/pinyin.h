#pragma once
// Default Hanyu Pinyin readings of Chinese characters, for folder names.

#include <optional>
#include <string_view>

namespace vantrel::store {

// The character's default reading in plain a-z ("ü" as "v", "ê" as "e", no
// tone marks), or nullopt when the table has none.
std::optional<std::string_view> pinyin_reading(char32_t character);

}  // namespace vantrel::store
