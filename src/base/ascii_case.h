#pragma once
// Case folding of ASCII letters only, for names compared without case where
// no other letter folds (host names, file extensions and types).

#include <string>
#include <string_view>

namespace vantrel {

// A–Z lower-cased, every other byte kept.
std::string ascii_lowercase(std::string_view text);

}  // namespace vantrel
