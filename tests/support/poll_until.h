#pragma once
// Waiting for what another thread or process does: a safety net against a
// hang, never a timing assertion.

#include <chrono>
#include <thread>

namespace vantrel::testing {

// Checks `condition` every 10 ms until it holds (true) or `timeout` has
// passed (false).
template <typename Condition>
bool poll_until(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace vantrel::testing
