/*
 * Saves a process-wide environment variable before changing it, then puts it back on destruction.
 */
#include "tests/support/scoped_env.h"

#include <cstdlib>

namespace vantrel::testing {

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // Copied before the change, which may invalidate getenv's pointer; an unset variable stays
    // nullopt, distinct from an empty one.
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    if (value) ::setenv(name_.c_str(), value->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (previous_) ::setenv(name_.c_str(), previous_->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

}  // namespace vantrel::testing
