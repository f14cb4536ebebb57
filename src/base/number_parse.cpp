#include "base/number_parse.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace vantrel {

Result<std::uint64_t> parse_u64(std::string_view text) {
    const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    std::uint64_t value = 0;
    // from_chars accepts neither a sign nor spaces, so only digits remain to check.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return Error("无效数字: " + std::string(text));
    return value;
}

namespace {

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    return true;
}

std::size_t skip_digits(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at;
}

// Digits with an optional fraction (at least one digit on either side of the
// point) and an optional exponent with at least one digit.
bool is_decimal_number(std::string_view text) {
    std::size_t at = skip_digits(text, 0);
    std::size_t digits = at;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction_end = skip_digits(text, at + 1);
        digits += fraction_end - at - 1;
        at = fraction_end;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t exponent_end = skip_digits(text, at);
        if (exponent_end == at) return false;
        at = exponent_end;
    }
    return at == text.size();
}

}  // namespace

Result<double> parse_f64(std::string_view text) {
    std::string_view body = text;
    if (body.starts_with('+') || body.starts_with('-')) body.remove_prefix(1);
    const bool special = equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity") ||
                         equals_ignoring_case(body, "nan");
    if (!special && !is_decimal_number(body)) return Error("invalid float literal");
    // The grammar is checked above; strtod in the C locale only converts, and
    // rounds out-of-range magnitudes to infinity or zero.
    static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string terminated(text);
    return ::strtod_l(terminated.c_str(), nullptr, c_locale);
}

}  // namespace vantrel
