/*
 * Typed access to members of loosely structured records, built on the non-throwing lookups
 * `json_member` and `json_string_member`. One group returns a `Result` whose error names the key
 * or carries the caller's message; the other answers with a plain value and treats a missing or
 * wrongly typed member as false, null or zero. The kind is tested before a value is taken out,
 * because nlohmann's get throws on a mismatch.
 */
#include "base/json_fields.h"

#include <cmath>
#include <string>

namespace vantrel {

// The view points into the string stored in `value`, so it is good only while that member stays
// unchanged and in place.
Result<std::string_view> require_string_field(const Json& value, std::string_view key) {
    const std::string* text = json_string_member(value, key);
    if (!text) return Error("缺少字段 " + std::string(key));
    return std::string_view(*text);
}

Result<const Json*> require_array_field(const Json& value, std::string_view key) {
    const Json* member = json_member(value, key);
    if (!member || !member->is_array()) return Error("缺少数组 " + std::string(key));
    return member;
}

// Edits through the pointer change `value` itself. Adding or removing members of `value` can move
// its members in memory, so look the array up again afterwards.
Result<Json*> require_array_field(Json& value, std::string_view key) {
    Json* member = json_member(value, key);
    if (!member || !member->is_array()) return Error("缺少数组 " + std::string(key));
    return member;
}

Result<double> get_number_field(const Json& value, std::string_view key) {
    const Json* member = json_member(value, key);
    if (member && member->is_number()) {
        const double number = member->get<double>();
        if (std::isfinite(number)) return number;
    }
    return Error("无效数值 " + std::string(key));
}

Result<const Json*> require_present(const Json* value, std::string_view message) {
    if (!value) return Error(std::string(message));
    return value;
}

Result<Json*> require_present_mut(Json* value, std::string_view message) {
    if (!value) return Error(std::string(message));
    return value;
}

Result<void> ensure_condition(bool condition, std::string_view message) {
    if (!condition) return Error(std::string(message));
    return {};
}

bool string_member_equals(const Json& object, std::string_view key, std::string_view expected) {
    const std::string* text = json_string_member(object, key);
    return text && *text == expected;
}

// The number 1 and the text "true" do not count as true.
bool is_true_member(const Json& object, std::string_view key) {
    const Json* member = json_member(object, key);
    return member && member->is_boolean() && member->get<bool>();
}

const Json& member_or_null(const Json& object, std::string_view key) {
    // One constant null serves every call, so the returned reference is good even when the member
    // is absent; otherwise it points into `object` and shares its lifetime.
    static const Json null_value;
    const Json* member = json_member(object, key);
    return member ? *member : null_value;
}

double number_member_or_zero(const Json& object, std::string_view key) {
    const Json* member = json_member(object, key);
    return member && member->is_number() ? member->get<double>() : 0.0;
}

}  // namespace vantrel
