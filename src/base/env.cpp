/*
 * Copies the value out, so later environment changes cannot alter the returned text.
 */
#include "base/env.h"

#include <cstdlib>

namespace vantrel {

std::optional<std::string> env_var(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace vantrel
