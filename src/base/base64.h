#pragma once
// Base64 text of binary data, for bytes carried inside JSON results.

#include <string>
#include <string_view>

namespace vantrel {

// The standard alphabet with "=" padding, no line breaks.
std::string base64_encode(std::string_view bytes);

}  // namespace vantrel
