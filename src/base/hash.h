#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// Lowercase hexadecimal SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

}  // namespace vantrel
