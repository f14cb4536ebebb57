#pragma once
// Strict parsing of numbers that arrive as text from outside (HTTP headers,
// arguments): no sign but "+", no spaces, no overflow.

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace vantrel {

// ASCII decimal digits with at most one leading "+", at most 2^64 − 1.
Result<std::uint64_t> parse_u64(std::string_view text);

}  // namespace vantrel
