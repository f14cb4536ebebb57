#pragma once
// The argument check that the structured command line runs before a tool:
// a small part of JSON Schema, walked together with the arguments, stopping
// at the first violation with one English message naming its path.

#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::tools {

// Checks `value` against `schema`; `path` names the root in messages
// ("input"). Enforces anyOf, const, enum, type, minimum, maximum, format
// "uuid", required, properties, additionalProperties false, maxItems and
// items; every other keyword is published to clients only.
Result<void> validate_tool_arguments(const Json& value, const Json& schema, std::string_view path);

// The error of a schema violation that a parser's error explains: its own
// text is `message`, its cause `parser_error`.
Error new_schema_validation_error(std::string message, Error parser_error);

}  // namespace vantrel::tools
