/*
 * Coroutines on the shared runtime compete for one AsyncMutex, and the holder suspends with its
 * guard still in scope, so exclusion is checked across a wait. The other test keeps the lock in
 * hand, cancels a queued waiter and confirms that the lock comes free afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "base/async_mutex.h"
#include "base/runtime.h"

namespace vantrel {
namespace {

Task<void> hold_for(std::shared_ptr<AsyncMutex> mutex, std::atomic<int>& inside, std::atomic<int>& most) {
    AsyncLockGuard guard = co_await mutex->lock();
    const int now = ++inside;
    if (now > most) most = now;
    // Suspending with the guard held lets the other tasks run; if lock() admitted two, inside
    // would reach 2 and most would keep that.
    co_await sleep_for(std::chrono::milliseconds(20));
    --inside;
}

TEST(AsyncMutex, OneHolderAtATimeAcrossWaits) {
    auto mutex = std::make_shared<AsyncMutex>();
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<TaskHandle<void>> tasks;
    for (int i = 0; i < 4; ++i) tasks.push_back(spawn_task(hold_for(mutex, inside, most)));
    for (auto& task : tasks) task.wait();
    EXPECT_EQ(most.load(), 1);
    EXPECT_FALSE(mutex->locked());
}

TEST(AsyncMutex, AWaiterCancelledBeforeItsTurnLeavesTheQueue) {
    auto mutex = std::make_shared<AsyncMutex>();
    auto first = block_on(mutex->lock());
    auto waiting = spawn_task([](std::shared_ptr<AsyncMutex> m) -> Task<void> { auto g = co_await m->lock(); }(mutex));
    // Gives the task time to start and queue up behind first before it is cancelled.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    waiting.cancel();
    EXPECT_THROW(waiting.wait(), boost::system::system_error);
    { auto released = std::move(first); }
    EXPECT_FALSE(mutex->locked());
}

}  // namespace
}  // namespace vantrel
