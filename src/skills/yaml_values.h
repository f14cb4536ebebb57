#pragma once
// YAML documents read the way skill files are meant: plain scalars typed by
// the YAML 1.2 core schema (only true/True/TRUE and false/False/FALSE are
// booleans; "yes" and "on" stay texts), quoted and block scalars always texts.
// Values are looked up where needed instead of converted whole, so aliases
// are never expanded.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::skills {

class YamlValue {
public:
    // One document; the parser's own message on failure.
    static Result<YamlValue> parse(const std::string& text);

    bool is_mapping() const;
    // The value under a text key of a mapping; none for other values.
    std::optional<YamlValue> member(std::string_view key) const;
    // The text of a string scalar; none for every other value.
    std::optional<std::string> text() const;
    // The value of a boolean scalar; none for every other value.
    std::optional<bool> boolean() const;

private:
    struct Node;
    explicit YamlValue(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
    std::shared_ptr<const Node> node_;
};

// The kind a plain scalar's text has under the core schema.
enum class CoreScalarKind { null, boolean, integer, floating, string };
CoreScalarKind core_scalar_kind(std::string_view plain);

}  // namespace vantrel::skills
