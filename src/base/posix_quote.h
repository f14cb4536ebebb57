#pragma once
// Quoting for a POSIX shell, for command lines that users paste or that a
// launcher script runs.

#include <string>
#include <string_view>

namespace vantrel {

// `text` between single quotes, each quote inside written as '\''.
std::string posix_single_quoted(std::string_view text);

}  // namespace vantrel
