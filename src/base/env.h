#pragma once

#include <optional>
#include <string>

namespace vantrel {

// The variable's value when it is set (also when empty).
std::optional<std::string> env_var(const char* name);

}  // namespace vantrel
