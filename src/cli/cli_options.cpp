/*
 * Splits command words into positional words and a name-to-value table, then reads typed values
 * from that table. parse_cli_options knows only which names take no value; it accepts unknown
 * names and leaves a missing value as an empty optional. The readers turn that empty optional into
 * an error when the value is asked for, and has_option sees the name either way.
 */
#include "cli/cli_options.h"

#include <array>
#include <cmath>

#include "base/number_parse.h"

namespace vantrel::cli {

namespace {

// Names stand without the dashes, because the parser strips them before it compares.
constexpr std::array<std::string_view, 7> kValueLessFlags = {"json", "full", "wait", "help",
                                                             "pretty", "dry-run", "version"};

// A bare "--" is an option word too and fails later for its empty name; "-5" is positional.
bool is_option_word(std::string_view word) { return word.size() >= 2 && word.starts_with("--"); }

}  // namespace

bool is_value_less_flag(std::string_view name) {
    for (std::string_view flag : kValueLessFlags)
        if (flag == name) return true;
    return false;
}

Result<ParsedWords> parse_cli_options(const std::vector<std::string>& words) {
    ParsedWords parsed;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (!is_option_word(word)) {
            parsed.positional.push_back(words[i]);
            continue;
        }
        const std::string_view rest = word.substr(2);
        const std::size_t equals = rest.find('=');
        // Without an equals sign the count is npos and the whole rest becomes the name.
        const std::string name(rest.substr(0, equals));
        std::optional<std::string> value;
        // Only the first equals sign splits: "--a=b=c" gives a the value "b=c", and "--a=" gives
        // an empty text, not an absent value.
        if (equals != std::string_view::npos) value = std::string(rest.substr(equals + 1));
        if (name.empty()) return Error("Expected a named option");
        // A flag leaves the next word alone, so "--json clip" keeps "clip" positional. Another
        // option takes the next word unless it starts with "--"; such a value must be written as
        // "--name=--value".
        if (is_value_less_flag(name)) {
            if (value) return Error("--" + name + " does not accept a value");
        } else if (!value && i + 1 < words.size() && !words[i + 1].starts_with("--")) {
            value = words[++i];
        }
        // Repeating a name is an error even with equal values, so no occurrence silently wins.
        if (parsed.options.contains(name)) return Error("Duplicate option --" + name);
        parsed.options.emplace(name, std::move(value));
    }
    return parsed;
}

bool has_option(const OptionTable& options, std::string_view name) { return options.find(name) != options.end(); }

Result<std::optional<std::string>> get_option_value(const OptionTable& options, std::string_view name) {
    const auto found = options.find(name);
    if (found == options.end()) return std::optional<std::string>();
    if (!found->second) return Error("--" + std::string(name) + " requires a value");
    return found->second;
}

Result<std::optional<double>> get_number_option(const OptionTable& options, std::string_view name) {
    const auto text = TRY(get_option_value(options, name));
    if (!text) return std::optional<double>();
    const auto parsed = parse_f64(*text);
    if (!parsed) return parsed.error().wrap("--" + std::string(name) + " must be a number");
    // -0 compares equal to zero and passes.
    if (!std::isfinite(*parsed) || *parsed < 0)
        return Error("--" + std::string(name) + " must be finite and nonnegative");
    return std::optional<double>(*parsed);
}

// An option given without a value is an error here and does not get `fallback`.
Result<std::uint64_t> get_count_option(const OptionTable& options, std::string_view name, std::uint64_t fallback) {
    const auto text = TRY(get_option_value(options, name));
    if (!text) return fallback;
    auto parsed = parse_u64(*text);
    if (!parsed) return parsed.error().wrap("--" + std::string(name) + " must be a nonnegative integer");
    return *parsed;
}

}  // namespace vantrel::cli
