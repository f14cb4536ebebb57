#pragma once
// Reading members of untyped JSON records with the fixed messages that every
// reader of project data reports.

#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel {

// The text under `key`, viewing into `value`; "缺少字段 <key>" when the member
// is missing or not a text (also when `value` is not an object).
Result<std::string_view> require_string_field(const Json& value, std::string_view key);

// The array under `key`; "缺少数组 <key>" when missing or not an array.
Result<const Json*> require_array_field(const Json& value, std::string_view key);
Result<Json*> require_array_field(Json& value, std::string_view key);

// Any JSON number under `key` as a double; "无效数值 <key>" when `value` is not
// an object, the member is missing, not a number, or not finite.
Result<double> get_number_field(const Json& value, std::string_view key);

// The reference, or an error carrying exactly `message` when it is null.
Result<const Json*> require_present(const Json* value, std::string_view message);
Result<Json*> require_present_mut(Json* value, std::string_view message);

// Nothing when `condition` holds, else an error carrying exactly `message`.
Result<void> ensure_condition(bool condition, std::string_view message);

// The member is the text `expected`.
bool string_member_equals(const Json& object, std::string_view key, std::string_view expected);
// The member is the boolean true.
bool is_true_member(const Json& object, std::string_view key);

// Any JSON number under `key` as a double; a missing or non-numeric member
// reads as 0, as the timeline's stored clips and captions are read.
double number_member_or_zero(const Json& object, std::string_view key);

// The member, or a shared null when absent: records treat a missing member
// as null when comparing.
const Json& member_or_null(const Json& object, std::string_view key);

}  // namespace vantrel
