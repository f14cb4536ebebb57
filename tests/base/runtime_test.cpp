#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/runtime.h"
#include "tests/support/poll_until.h"

namespace vantrel {
namespace {

// A caller cancelled while its blocking function runs is not woken early:
// the function finishes, and the process goes on (it used to terminate when
// the cancellation surfaced on the pool thread).
TEST(RunBlocking, CancelledCallerLetsTheFunctionFinish) {
    std::atomic<bool> started{false}, finished{false};
    auto caller = [&]() -> Task<int> {
        co_return co_await run_blocking([&] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            finished = true;
            return 7;
        });
    };
    auto handle = spawn_task(caller());
    ASSERT_TRUE(testing::poll_until([&] { return started.load(); }));
    handle.cancel();
    try {
        EXPECT_EQ(handle.wait(), 7);  // nothing awaited after the function
    } catch (...) {
    }
    EXPECT_TRUE(finished.load());
    // The runtime still serves new work afterwards.
    EXPECT_EQ(block_on(caller()), 7);
}

}  // namespace
}  // namespace vantrel
