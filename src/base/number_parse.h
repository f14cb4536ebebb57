#pragma once
// Strict parsing of numbers that arrive as text from outside (HTTP headers,
// arguments): no sign but "+", no spaces, no overflow.

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace vantrel {

// ASCII decimal digits with at most one leading "+", at most 2^64 − 1.
Result<std::uint64_t> parse_u64(std::string_view text);

// A decimal floating-point number: optional sign, digits with an optional
// fraction and exponent, or inf, infinity and nan in any letter case. No
// hexadecimal form, no spaces. Too large a magnitude gives an infinity, too
// small a zero, as the nearest value would.
Result<double> parse_f64(std::string_view text);

}  // namespace vantrel
