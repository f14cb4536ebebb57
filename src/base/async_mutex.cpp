/*
 * Hands one lock from task to task. lock() takes a free lock at once or queues a waker and
 * suspends; unlock(), run by the guard's destructor, frees the lock or signals the oldest waker.
 * The std::mutex guards the flag and the queue and is released before each suspension.
 */
#include "base/async_mutex.h"

#include <algorithm>

#include <boost/asio/as_tuple.hpp>

namespace vantrel {

AsyncLockGuard::~AsyncLockGuard() {
    // Null in a guard that was moved from, which no longer owns the lock.
    if (mutex_) mutex_->unlock();
}

bool AsyncMutex::locked() const {
    const std::lock_guard lock(mutex_);
    return locked_;
}

Task<AsyncLockGuard> AsyncMutex::lock() {
    auto self = shared_from_this();
    auto executor = co_await asio::this_coro::executor;
    std::shared_ptr<Waker> waker;
    {
        const std::lock_guard lock(mutex_);
        if (!locked_) {
            locked_ = true;
            co_return AsyncLockGuard(self);
        }
        // The one slot keeps a signal sent before the receive below has begun.
        waker = std::make_shared<Waker>(executor, 1);
        waiters_.push_back(waker);
    }
    auto [error] = co_await waker->async_receive(asio::as_tuple(asio::use_awaitable));
    if (error) {
        bool still_waiting = false;
        {
            const std::lock_guard lock(mutex_);
            // Absence from the queue means that unlock() has already chosen this waiter.
            const auto found = std::find(waiters_.begin(), waiters_.end(), waker);
            still_waiting = found != waiters_.end();
            if (still_waiting) waiters_.erase(found);
        }
        if (!still_waiting) unlock();  // it was handed over meanwhile
        throw boost::system::system_error(asio::error::operation_aborted);
    }
    co_return AsyncLockGuard(self);
}

void AsyncMutex::unlock() {
    std::shared_ptr<Waker> next;
    {
        const std::lock_guard lock(mutex_);
        if (waiters_.empty()) {
            locked_ = false;
            return;
        }
        next = waiters_.front();
        waiters_.pop_front();
    }
    // The lock stays taken: it passes straight to the next waiter.
    next->try_send(boost::system::error_code());
}

}  // namespace vantrel
