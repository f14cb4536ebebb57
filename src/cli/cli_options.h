#pragma once
// The words of a structured invocation split into positional words and
// named options, and the typed readers of option values.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vantrel::cli {

// Option name (the text after "--") → value; a flag or an option given
// without a value has none. std::map orders names byte-wise, which is the
// order every walk over the options follows, so errors name the same option
// every time.
using OptionTable = std::map<std::string, std::optional<std::string>, std::less<>>;

struct ParsedWords {
    std::vector<std::string> positional;
    OptionTable options;
};

Result<ParsedWords> parse_cli_options(const std::vector<std::string>& words);

// The seven options that never take a value.
bool is_value_less_flag(std::string_view name);

bool has_option(const OptionTable& options, std::string_view name);
// Absent when missing; "--<name> requires a value" when given without one.
Result<std::optional<std::string>> get_option_value(const OptionTable& options, std::string_view name);
// A finite, non-negative decimal number of seconds or other units.
Result<std::optional<double>> get_number_option(const OptionTable& options, std::string_view name);
// An unsigned decimal count; `fallback` when the option is missing.
Result<std::uint64_t> get_count_option(const OptionTable& options, std::string_view name, std::uint64_t fallback);

}  // namespace vantrel::cli
