#pragma once
// A one-shot channel: one value handed from a sender to a receiver, across
// threads. The receiver also completes, without a value, when the sender is
// dropped before it sent; a value sent after the receiver is gone is dropped.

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
class OneShotSender;
template <typename T>
class OneShotReceiver;
template <typename T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_oneshot_channel();

namespace detail {

template <typename T>
struct OneShotShared {
    using Waker = asio::experimental::concurrent_channel<void(boost::system::error_code)>;

    std::mutex mutex;
    std::optional<T> value;
    bool done = false;  // sent, or the sender is gone
    std::shared_ptr<Waker> waiter;

    void finish(std::optional<T> sent) {
        std::shared_ptr<Waker> waking;
        {
            const std::lock_guard lock(mutex);
            if (done) return;
            done = true;
            value = std::move(sent);
            waking.swap(waiter);
        }
        if (waking) waking->try_send(boost::system::error_code());
    }
};

}  // namespace detail

template <typename T>
class OneShotSender {
public:
    OneShotSender(OneShotSender&&) noexcept = default;
    OneShotSender& operator=(OneShotSender&& other) noexcept {
        if (this != &other) {
            close();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    ~OneShotSender() { close(); }

    // Hands `value` over; a second send does nothing.
    void send(T value) {
        if (shared_) shared_->finish(std::optional<T>(std::move(value)));
        shared_.reset();
    }

private:
    friend std::pair<OneShotSender<T>, OneShotReceiver<T>> make_oneshot_channel<T>();
    explicit OneShotSender(std::shared_ptr<detail::OneShotShared<T>> shared) : shared_(std::move(shared)) {}

    void close() {
        if (shared_) shared_->finish(std::nullopt);
        shared_.reset();
    }

    std::shared_ptr<detail::OneShotShared<T>> shared_;
};

template <typename T>
class OneShotReceiver {
public:
    OneShotReceiver(OneShotReceiver&&) noexcept = default;
    OneShotReceiver& operator=(OneShotReceiver&&) noexcept = default;

    // The value once it was sent, nothing when the sender was dropped;
    // without either yet, nothing and `ready()` false.
    bool ready() const {
        const std::lock_guard lock(shared_->mutex);
        return shared_->done;
    }
    std::optional<T> take() {
        const std::lock_guard lock(shared_->mutex);
        return std::exchange(shared_->value, std::nullopt);
    }

    // Waits for the value or for the sender to be dropped, and takes it.
    Task<std::optional<T>> receive() {
        co_await wait_ready();
        co_return take();
    }

    // Waits until `ready()` holds without taking the value, so that a wait
    // abandoned for another source loses nothing.
    Task<void> wait_ready() {
        auto waker = std::make_shared<typename detail::OneShotShared<T>::Waker>(co_await asio::this_coro::executor, 1);
        {
            const std::lock_guard lock(shared_->mutex);
            if (shared_->done) co_return;
            shared_->waiter = waker;
        }
        auto [error] = co_await waker->async_receive(asio::as_tuple(asio::use_awaitable));
        (void)error;
    }

private:
    friend std::pair<OneShotSender<T>, OneShotReceiver<T>> make_oneshot_channel<T>();
    explicit OneShotReceiver(std::shared_ptr<detail::OneShotShared<T>> shared) : shared_(std::move(shared)) {}

    std::shared_ptr<detail::OneShotShared<T>> shared_;
};

template <typename T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_oneshot_channel() {
    auto shared = std::make_shared<detail::OneShotShared<T>>();
    return {OneShotSender<T>(shared), OneShotReceiver<T>(shared)};
}

}  // namespace vantrel
