/*
 * Parses, prints and orders semantic versions. The parser peels the text from its end: first the
 * build part after "+", then the pre-release part after "-", and what is left must be three
 * numbers. The comparison relies on what the parser enforces, namely non-empty identifiers and
 * numbers without leading zeros, so a SemanticVersion filled in by hand must keep these rules to
 * be ordered correctly.
 */
#include "app_config/semantic_version.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace vantrel::app_config {
namespace {

bool is_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// from_chars reports overflow, so 18446744073709551616, one above the 64-bit maximum, is refused.
// "0" passes while "01" does not.
bool parse_number(std::string_view text, std::uint64_t& number) {
    if (!is_digits(text) || (text.size() > 1 && text[0] == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

// Keeps empty parts so that the parser can refuse them: "1..2" gives "1", "" and "2", and empty
// text gives one empty part.
std::vector<std::string> split_dots(std::string_view text) {
    std::vector<std::string> parts;
    for (;;) {
        const auto dot = text.find('.');
        parts.emplace_back(text.substr(0, dot));
        if (dot == std::string_view::npos) return parts;
        text.remove_prefix(dot + 1);
    }
}

std::string join_dots(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : ".") + part;
    return text;
}

std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
    const bool a_numeric = is_digits(a);
    const bool b_numeric = is_digits(b);
    if (a_numeric && b_numeric) {
        // Digits are compared as text, so a long identifier cannot overflow an integer. Without
        // leading zeros the longer number is the larger: "9" ranks below "10".
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

std::string SemanticVersion::to_string() const {
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty()) text += "-" + join_dots(pre_release);
    if (!build.empty()) text += "+" + join_dots(build);
    return text;
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
    const Error invalid("not a semantic version: \"" + std::string(text) + "\"");
    SemanticVersion version;
    std::string_view rest = text;
    // The "+" must be cut off first because build identifiers may contain dashes: "1.0.0+a-b" has
    // the build "a-b" and no pre-release.
    if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
        version.build = split_dots(rest.substr(plus + 1));
        rest = rest.substr(0, plus);
        if (!std::all_of(version.build.begin(), version.build.end(), [](const auto& part) { return is_identifier(part); }))
            return invalid;
    }
    // Just the first dash separates; "1.0.0-x-y" has the single identifier "x-y".
    if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
        version.pre_release = split_dots(rest.substr(dash + 1));
        rest = rest.substr(0, dash);
        for (const auto& part : version.pre_release)
            if (!is_identifier(part) || (is_digits(part) && part.size() > 1 && part[0] == '0')) return invalid;
    }
    const auto numbers = split_dots(rest);
    if (numbers.size() != 3 || !parse_number(numbers[0], version.major) || !parse_number(numbers[1], version.minor) ||
        !parse_number(numbers[2], version.patch))
        return invalid;
    return version;
}

std::strong_ordering compare_semantic_versions(const SemanticVersion& a, const SemanticVersion& b) {
    if (const auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); order != 0)
        return order;
    if (a.pre_release.empty() != b.pre_release.empty())
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    // When one list is a prefix of the other, the shorter ranks lower: "alpha" comes before
    // "alpha.1".
    return std::lexicographical_compare_three_way(a.pre_release.begin(), a.pre_release.end(), b.pre_release.begin(),
                                                  b.pre_release.end(), compare_identifiers);
}

}  // namespace vantrel::app_config
