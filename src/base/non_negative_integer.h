#pragma once
// Reading a JSON value as a count, an epoch or a revision.

#include <cstdint>
#include <optional>

#include "base/json.h"

namespace vantrel {

// A non-negative integer of either integer kind; nothing for any other
// value (a float such as 3.0 included).
std::optional<std::uint64_t> non_negative_integer(const Json& value);

}  // namespace vantrel
