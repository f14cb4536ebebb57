#include "cli/process_end.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "base/runtime.h"

namespace vantrel::cli {

void shut_down_runtime(std::chrono::steady_clock::time_point deadline) {
    runtime_context().stop();
    auto drained = std::make_shared<std::promise<void>>();
    auto done = drained->get_future();
    std::thread([drained] {
        blocking_pool().join();
        drained->set_value();
    }).detach();
    done.wait_until(deadline);
}

void exit_process(int status) {
    // Static destructors would join blocking work that the grace period
    // gave up on.
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace vantrel::cli
