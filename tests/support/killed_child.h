#pragma once
// A child process killed with SIGKILL somewhere in the middle of its work,
// as a user's kill -9 or a crash would end it.

#include <functional>

namespace vantrel::testing {

// Forks a child that calls `prepare` once and then `step` over and over
// until it is killed. Once `prepare` has returned, the parent lets `spins`
// turns of a busy loop pass (another moment of the child's loop for each
// value), sends SIGKILL and reaps the child. True when the kill ended it;
// false when it ended by itself (`prepare` or `step` returned false).
bool kill_child_mid_loop(const std::function<bool()>& prepare, const std::function<bool()>& step, int spins);

}  // namespace vantrel::testing
