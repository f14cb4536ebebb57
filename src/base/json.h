#pragma once
// JSON values with insertion-ordered members and three number kinds:
// non-negative integers are unsigned, negative integers signed, every other
// number a double that is always written with a fraction or an exponent.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace vantrel {

using Json = nlohmann::ordered_json;

inline constexpr int kMaxJsonNesting = 128;

// Parses one JSON value. Refuses a byte-order mark, text after the value,
// invalid UTF-8 and nesting deeper than 128 arrays or objects. A key that
// occurs twice keeps its first position and takes the later value.
Result<Json> parse_json(std::string_view text);
// As parse_json, but a key repeated within one object is an error.
Result<Json> parse_json_unique_keys(std::string_view text);

// Two-space indent, one member per line, no final line feed.
std::string to_pretty_json(const Json& value);
// No white space between tokens.
std::string to_compact_json(const Json& value);
void write_json_compact(const Json& value, std::string& out);

// Same kind and equal value: numbers of one kind only (3 and 3.0 differ),
// texts byte for byte, arrays element-wise, objects in any member order.
// Signed and unsigned integers count as one kind: both are integers, and a
// non-negative integer built in code may be stored signed.
bool json_values_equal(const Json& a, const Json& b);

// Removes `key` from an object by moving the last member into its slot, the
// order every stored document relies on. Returns whether a member was removed.
bool json_remove_member(Json& object, std::string_view key);

// An integer value of the right kind: unsigned when non-negative.
Json json_integer(std::int64_t value);

// The number, or null when it is not finite: JSON has no NaN or infinity.
Json finite_or_null(double value);

// Reads a member without throwing: nullptr when `object` is not an object or
// lacks the member.
const Json* json_member(const Json& object, std::string_view key);
Json* json_member(Json& object, std::string_view key);

// The text of a string member, or nullptr.
const std::string* json_string_member(const Json& object, std::string_view key);

}  // namespace vantrel
