#pragma once
// A quicker reader of well-formed JSON text into the same values the general
// parser makes: members in their order (a repeated key keeps its first place
// and its last value), and non-negative integers that fit 64 bits unsigned,
// negative ones that fit signed, every other number a double. It gives up,
// without a reason, on anything it does not read exactly so; the general
// parser then reads the text and explains what is wrong.

#include <optional>
#include <string_view>

#include "base/json.h"

namespace vantrel {

std::optional<Json> read_json_quickly(std::string_view text);

}  // namespace vantrel
