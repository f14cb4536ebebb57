#pragma once
// An asynchronous lock: a task that waits for it suspends instead of
// blocking a thread, and may hold it across waits. Waiters get it in the
// order they asked; a waiter cancelled before it got the lock leaves the
// queue, one cancelled just after it was handed the lock passes it on.

#include <deque>
#include <memory>
#include <mutex>

#include <boost/asio/experimental/concurrent_channel.hpp>

#include "base/runtime.h"

namespace vantrel {

class AsyncMutex;

// Holds the lock until it is dropped.
class AsyncLockGuard {
public:
    explicit AsyncLockGuard(std::shared_ptr<AsyncMutex> mutex) : mutex_(std::move(mutex)) {}
    AsyncLockGuard(AsyncLockGuard&&) noexcept = default;
    AsyncLockGuard& operator=(AsyncLockGuard&&) = delete;
    ~AsyncLockGuard();

private:
    std::shared_ptr<AsyncMutex> mutex_;
};

class AsyncMutex : public std::enable_shared_from_this<AsyncMutex> {
public:
    // Completes once this task holds the lock; cancellable while waiting.
    Task<AsyncLockGuard> lock();
    bool locked() const;

private:
    friend class AsyncLockGuard;
    using Waker = asio::experimental::concurrent_channel<void(boost::system::error_code)>;
    void unlock();

    mutable std::mutex mutex_;
    bool locked_ = false;
    std::deque<std::shared_ptr<Waker>> waiters_;
};

}  // namespace vantrel
