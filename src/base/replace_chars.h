#pragma once
// File names proposed from user texts (project names, cover titles).

#include <string>
#include <string_view>

namespace vantrel {

// `text` with every "/", "\" and ":" replaced by "-", so that it names one
// file on every system.
std::string replace_chars(std::string_view text);

}  // namespace vantrel
