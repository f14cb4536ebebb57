/*
 * Wraps yaml-cpp so that the type of a scalar is decided here and not by the library's own
 * conversions. parse loads a document into a shared node, member finds an entry of a mapping and
 * wraps its value as a new YamlValue, and text and boolean answer only if the scalar has their
 * kind. That kind comes from scalar_kind, which looks at the tag first and leaves the rest to the
 * spelling rules of core_scalar_kind.
 */
#include "skills/yaml_values.h"

#include <algorithm>
#include <cctype>

#include <yaml-cpp/yaml.h>

namespace vantrel::skills {
namespace {

constexpr std::string_view kStringTag = "tag:yaml.org,2002:str";
// yaml-cpp's tag of a quoted or block scalar.
constexpr std::string_view kNonPlainTag = "!";

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

// Consumes a non-empty run of characters accepted by `accepted`.
template <typename Accepted>
bool take_run(std::string_view& text, Accepted accepted) {
    // The run stays consumed even when the caller then rejects the text, so the callers work on
    // their own copy of the view.
    const auto end = std::find_if_not(text.begin(), text.end(), accepted);
    const auto length = static_cast<std::size_t>(end - text.begin());
    text.remove_prefix(length);
    return length > 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }
bool is_hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

void skip_sign(std::string_view& text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
}

bool is_core_integer(std::string_view text) {
    // The prefix is tested before a sign is skipped, so a signed one does not count: "0o17" is an
    // integer, "0o8" and "-0x1F" end up as texts.
    if (text.starts_with("0o")) return text.remove_prefix(2), take_run(text, is_octal_digit) && text.empty();
    if (text.starts_with("0x")) return text.remove_prefix(2), take_run(text, is_hex_digit) && text.empty();
    skip_sign(text);
    return take_run(text, is_digit) && text.empty();
}

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?, or infinity or NaN.
bool is_core_float(std::string_view text) {
    // Tested before the sign is skipped: "-.inf" is a float, but "-.nan" is a text.
    if (is_one_of(text, {".nan", ".NaN", ".NAN"})) return true;
    skip_sign(text);
    if (is_one_of(text, {".inf", ".Inf", ".INF"})) return true;
    if (text.starts_with('.')) {
        text.remove_prefix(1);
        if (!take_run(text, is_digit)) return false;
    } else {
        if (!take_run(text, is_digit)) return false;
        if (text.starts_with('.')) {
            text.remove_prefix(1);
            // The result is ignored because digits are optional after a leading number: "1." is a
            // float, while "." alone has failed above.
            take_run(text, is_digit);
        }
    }
    if (text.starts_with('e') || text.starts_with('E')) {
        text.remove_prefix(1);
        skip_sign(text);
        // An exponent needs digits, so "1e" is a text and "1e3" a float.
        if (!take_run(text, is_digit)) return false;
    }
    return text.empty();
}

}  // namespace

CoreScalarKind core_scalar_kind(std::string_view plain) {
    if (is_one_of(plain, {"", "~", "null", "Null", "NULL"})) return CoreScalarKind::null;
    if (is_one_of(plain, {"true", "True", "TRUE", "false", "False", "FALSE"})) return CoreScalarKind::boolean;
    // Integers go first, since is_core_float accepts "12" as well.
    if (is_core_integer(plain)) return CoreScalarKind::integer;
    if (is_core_float(plain)) return CoreScalarKind::floating;
    return CoreScalarKind::string;
}

// Defined here so that the header does not need yaml-cpp.
struct YamlValue::Node {
    YAML::Node node;
};

namespace {

// Quoted and block scalars and "!!str" ones are texts whatever they spell;
// other tags are read as the core schema reads the plain text.
CoreScalarKind scalar_kind(const YAML::Node& scalar) {
    if (scalar.Tag() == kNonPlainTag || scalar.Tag() == kStringTag) return CoreScalarKind::string;
    return core_scalar_kind(scalar.Scalar());
}

}  // namespace

Result<YamlValue> YamlValue::parse(const std::string& text) {
    try {
        return YamlValue(std::make_shared<const Node>(Node{YAML::Load(text)}));
    } catch (const YAML::Exception& error) {
        return Error(error.what());
    } catch (const std::exception& error) {
        return Error(error.what());
    }
}

bool YamlValue::is_mapping() const { return node_->node.IsMap(); }

std::optional<YamlValue> YamlValue::member(std::string_view key) const {
    if (!is_mapping()) return std::nullopt;
    // yaml-cpp hands out its pairs by value.
    for (const auto& pair : node_->node) {
        const YAML::Node name = pair.first;
        // The key must itself be a text: an unquoted 12 or true is not found by its spelling, a
        // quoted one is. Of duplicate keys the first wins.
        if (name.IsScalar() && scalar_kind(name) == CoreScalarKind::string && name.Scalar() == key)
            return YamlValue(std::make_shared<const Node>(Node{pair.second}));
    }
    return std::nullopt;
}

std::optional<std::string> YamlValue::text() const {
    const YAML::Node& node = node_->node;
    if (!node.IsScalar() || scalar_kind(node) != CoreScalarKind::string) return std::nullopt;
    return node.Scalar();
}

std::optional<bool> YamlValue::boolean() const {
    const YAML::Node& node = node_->node;
    if (!node.IsScalar() || scalar_kind(node) != CoreScalarKind::boolean) return std::nullopt;
    // Only the six boolean spellings get this far, so the text is not empty and its first letter
    // decides.
    return node.Scalar().front() != 'f' && node.Scalar().front() != 'F';
}

}  // namespace vantrel::skills
