#pragma once
// How a run of the program ends, for the command line and the desktop alike:
// pending tasks are dropped, blocking work gets a short grace, and the
// process exits without running static destructors.

#include <chrono>

namespace vantrel::cli {

inline constexpr auto kShutdownGrace = std::chrono::milliseconds(500);

// Stops the I/O threads at once and waits for the blocking pool until
// `deadline`.
void shut_down_runtime(std::chrono::steady_clock::time_point deadline);

// Flushes the standard streams and ends the process with `status`.
[[noreturn]] void exit_process(int status);

}  // namespace vantrel::cli
