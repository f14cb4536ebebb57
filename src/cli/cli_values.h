#pragma once
// Small conversions the command line shares: an absent value turned into an
// error with a message fixed at the call site, a path made absolute, and a
// word picked by its place.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::cli {

Result<std::uint64_t> require_number(std::optional<std::uint64_t> value, std::string_view message);
Result<Json> require_value_cli(std::optional<Json> value, std::string_view message);

// A text beginning with "/" as it is; anything else (also "") appended to
// the working directory. Nothing is resolved or checked on disk.
Result<std::filesystem::path> make_absolute_path(std::string_view text);

// The word at `index`; null past the last one.
const std::string* word_at(const std::vector<std::string>& words, std::size_t index);

}  // namespace vantrel::cli
