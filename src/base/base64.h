#pragma once
// Base64 text of binary data, for bytes carried inside JSON results.

#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel {

// The standard alphabet with "=" padding, no line breaks.
std::string base64_encode(std::string_view bytes);

// The bytes of standard-alphabet text with its "=" padding; anything else
// (line breaks, the URL alphabet, a length not a multiple of 4) is refused.
Result<std::string> base64_decode(std::string_view text);

}  // namespace vantrel
