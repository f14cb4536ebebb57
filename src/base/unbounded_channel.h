#pragma once
// An unbounded channel with any number of senders and one receiver, across
// threads. A send never waits: it queues the value, or drops it once the
// receiver is gone. The receiver sees the channel closed when every sender
// is gone and nothing is left to take.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/runtime.h"

namespace vantrel {

template <typename T>
class ChannelSender;
template <typename T>
class ChannelReceiver;
template <typename T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> make_unbounded_channel();

namespace detail {

template <typename T>
struct UnboundedShared {
    using Waker = asio::experimental::concurrent_channel<void(boost::system::error_code)>;

    std::mutex mutex;
    std::deque<T> items;
    std::size_t senders = 0;
    bool receiver_gone = false;
    std::shared_ptr<Waker> waiter;

    // Called with the mutex held: try_send only queues the completion on the
    // waiter's executor, so nothing runs here.
    void wake_locked() {
        if (waiter) waiter->try_send(boost::system::error_code());
        waiter.reset();
    }
};

}  // namespace detail

template <typename T>
class ChannelSender {
public:
    ChannelSender(const ChannelSender& other) : shared_(other.shared_) { attach(); }
    ChannelSender(ChannelSender&& other) noexcept : shared_(std::move(other.shared_)) {}
    ChannelSender& operator=(ChannelSender other) noexcept {
        std::swap(shared_, other.shared_);
        return *this;
    }
    ~ChannelSender() { detach(); }

    // Queues `value`; false, and the value dropped, when the receiver is gone.
    bool send(T value) const {
        if (!shared_) return false;
        const std::lock_guard lock(shared_->mutex);
        if (shared_->receiver_gone) return false;
        shared_->items.push_back(std::move(value));
        shared_->wake_locked();
        return true;
    }

private:
    friend std::pair<ChannelSender<T>, ChannelReceiver<T>> make_unbounded_channel<T>();
    explicit ChannelSender(std::shared_ptr<detail::UnboundedShared<T>> shared) : shared_(std::move(shared)) {
        attach();
    }

    void attach() {
        if (!shared_) return;
        const std::lock_guard lock(shared_->mutex);
        ++shared_->senders;
    }
    void detach() {
        if (!shared_) return;
        const std::lock_guard lock(shared_->mutex);
        if (--shared_->senders == 0) shared_->wake_locked();
    }

    std::shared_ptr<detail::UnboundedShared<T>> shared_;
};

template <typename T>
class ChannelReceiver {
public:
    ChannelReceiver(ChannelReceiver&&) noexcept = default;
    ChannelReceiver& operator=(ChannelReceiver&&) = delete;
    ~ChannelReceiver() {
        if (!shared_) return;
        std::deque<T> dropped;
        const std::lock_guard lock(shared_->mutex);
        shared_->receiver_gone = true;
        shared_->waiter.reset();
        dropped.swap(shared_->items);
    }

    // A value to take, or the channel closed.
    bool ready() const {
        const std::lock_guard lock(shared_->mutex);
        return !shared_->items.empty() || shared_->senders == 0;
    }
    // The oldest value; nothing when none is queued.
    std::optional<T> try_receive() {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->items.empty()) return std::nullopt;
        std::optional<T> value(std::move(shared_->items.front()));
        shared_->items.pop_front();
        return value;
    }

    // Waits until `ready()` holds without taking anything, so that a wait
    // abandoned for another source loses nothing.
    Task<void> wait_ready() {
        using Waker = typename detail::UnboundedShared<T>::Waker;
        auto waker = std::make_shared<Waker>(co_await asio::this_coro::executor, 1);
        {
            const std::lock_guard lock(shared_->mutex);
            if (!shared_->items.empty() || shared_->senders == 0) co_return;
            shared_->waiter = waker;
        }
        // The waker belongs to this wait's executor: it must not stay behind
        // in the shared state, which may outlive that executor.
        struct Withdraw {
            detail::UnboundedShared<T>& shared;
            const std::shared_ptr<Waker>& waker;
            ~Withdraw() {
                const std::lock_guard lock(shared.mutex);
                if (shared.waiter == waker) shared.waiter.reset();
            }
        } const withdraw{*shared_, waker};
        auto [error] = co_await waker->async_receive(asio::as_tuple(asio::use_awaitable));
        (void)error;
    }

private:
    friend std::pair<ChannelSender<T>, ChannelReceiver<T>> make_unbounded_channel<T>();
    explicit ChannelReceiver(std::shared_ptr<detail::UnboundedShared<T>> shared) : shared_(std::move(shared)) {}

    std::shared_ptr<detail::UnboundedShared<T>> shared_;
};

template <typename T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> make_unbounded_channel() {
    auto shared = std::make_shared<detail::UnboundedShared<T>>();
    ChannelSender<T> sender(shared);
    return {std::move(sender), ChannelReceiver<T>(std::move(shared))};
}

}  // namespace vantrel
