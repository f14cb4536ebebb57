#pragma once
// An environment variable set for a test's lifetime and restored afterwards.

#include <optional>
#include <string>

namespace vantrel::testing {

// Sets (or, with nullopt, unsets) a variable; the destructor restores it.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace vantrel::testing
