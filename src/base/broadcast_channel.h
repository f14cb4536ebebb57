#pragma once
// A multi-consumer broadcast channel of fixed capacity. Every receiver sees
// every message sent after it subscribed, unless it falls more than the
// capacity behind: it then learns on its next receive how many it missed and
// resumes at the oldest message still held. Sending never blocks and never
// waits for a receiver, so a slow consumer cannot slow the producer.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/runtime.h"

namespace vantrel {

struct BroadcastLagged {
    std::uint64_t missed = 0;
};
struct BroadcastEmpty {};
// The sender is gone and every message it sent was received.
struct BroadcastClosed {};

template <typename T>
using BroadcastReceive = std::variant<T, BroadcastLagged, BroadcastEmpty, BroadcastClosed>;

namespace detail {

// One waiting receive: a signal of one slot that the sender fills.
using BroadcastWaker = asio::experimental::concurrent_channel<void(boost::system::error_code)>;

template <typename T>
struct BroadcastShared {
    explicit BroadcastShared(std::size_t room) : capacity(room == 0 ? 1 : room) {}

    std::mutex mutex;
    const std::size_t capacity;
    std::deque<T> held;
    // Sequence number of the next message sent; the oldest held one is
    // next_sequence - held.size().
    std::uint64_t next_sequence = 0;
    bool closed = false;
    std::vector<std::shared_ptr<BroadcastWaker>> waiters;

    // Called with the lock released: the waiters run on their own executors.
    static void wake(std::vector<std::shared_ptr<BroadcastWaker>> waiters) {
        for (const auto& waiter : waiters) waiter->try_send(boost::system::error_code());
    }
};

}  // namespace detail

template <typename T>
class BroadcastReceiver {
public:
    BroadcastReceiver(BroadcastReceiver&&) noexcept = default;
    BroadcastReceiver& operator=(BroadcastReceiver&&) noexcept = default;

    // The next message, the news that some were missed, or that there is
    // nothing (yet, or any more).
    BroadcastReceive<T> try_receive() {
        const std::lock_guard lock(shared_->mutex);
        return take_locked();
    }

    // As try_receive, but waits while there is nothing; never gives
    // BroadcastEmpty. Cancelling the wait loses no message.
    Task<BroadcastReceive<T>> receive() {
        for (;;) {
            auto waker = std::make_shared<detail::BroadcastWaker>(co_await asio::this_coro::executor, 1);
            {
                const std::lock_guard lock(shared_->mutex);
                BroadcastReceive<T> received = take_locked();
                if (!std::holds_alternative<BroadcastEmpty>(received)) co_return received;
                shared_->waiters.push_back(waker);
            }
            auto [error] = co_await waker->async_receive(asio::as_tuple(asio::use_awaitable));
            (void)error;
        }
    }

private:
    template <typename>
    friend class BroadcastSender;
    BroadcastReceiver(std::shared_ptr<detail::BroadcastShared<T>> shared, std::uint64_t next)
        : shared_(std::move(shared)), next_(next) {}

    BroadcastReceive<T> take_locked() {
        auto& shared = *shared_;
        const std::uint64_t oldest = shared.next_sequence - shared.held.size();
        if (next_ < oldest) {
            const std::uint64_t missed = oldest - next_;
            next_ = oldest;
            return BroadcastLagged{missed};
        }
        if (next_ < shared.next_sequence) return shared.held[static_cast<std::size_t>(next_++ - oldest)];
        if (shared.closed) return BroadcastClosed{};
        return BroadcastEmpty{};
    }

    std::shared_ptr<detail::BroadcastShared<T>> shared_;
    std::uint64_t next_;
};

template <typename T>
class BroadcastSender {
public:
    explicit BroadcastSender(std::size_t capacity)
        : shared_(std::make_shared<detail::BroadcastShared<T>>(capacity)) {}
    BroadcastSender(const BroadcastSender&) = delete;
    BroadcastSender& operator=(const BroadcastSender&) = delete;
    ~BroadcastSender() {
        std::vector<std::shared_ptr<detail::BroadcastWaker>> waiters;
        {
            const std::lock_guard lock(shared_->mutex);
            shared_->closed = true;
            waiters.swap(shared_->waiters);
        }
        detail::BroadcastShared<T>::wake(std::move(waiters));
    }

    // Keeps a copy for every receiver; the oldest is dropped when full.
    void send(T value) {
        std::vector<std::shared_ptr<detail::BroadcastWaker>> waiters;
        {
            const std::lock_guard lock(shared_->mutex);
            if (shared_->held.size() == shared_->capacity) shared_->held.pop_front();
            shared_->held.push_back(std::move(value));
            ++shared_->next_sequence;
            waiters.swap(shared_->waiters);
        }
        detail::BroadcastShared<T>::wake(std::move(waiters));
    }

    // A receiver of every message sent from now on.
    BroadcastReceiver<T> subscribe() const {
        const std::lock_guard lock(shared_->mutex);
        return BroadcastReceiver<T>(shared_, shared_->next_sequence);
    }

private:
    std::shared_ptr<detail::BroadcastShared<T>> shared_;
};

}  // namespace vantrel
