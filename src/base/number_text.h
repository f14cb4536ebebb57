#pragma once
// The text forms in which numbers and JSON values are written into FFmpeg
// arguments, filter strings and messages.

#include <string>

#include "base/json.h"

namespace vantrel {

// Shortest digits that read back as the same double, positional notation,
// no point for whole numbers: 30, 0.04, -2.5, 0.30000000000000004.
std::string f64_to_string(double value);

// Compact JSON text of the value, exactly as stored (1920, 30.0, "a").
std::string json_value_to_string(const Json& value);

}  // namespace vantrel
