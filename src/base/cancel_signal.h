#pragma once
// A watched stop flag shared between one sending half (kept by whoever may
// ask for a stop) and any number of receiving halves (watched by the work).
// The receivers wake when the flag is raised or when the sender is dropped;
// once woken they stay woken. Both halves may live on different threads.

#include <atomic>
#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/system/error_code.hpp>

#include "base/runtime.h"

namespace vantrel {

namespace detail {
struct CancelState {
    explicit CancelState(const boost::asio::any_io_executor& executor) : channel(executor, 1) {}
    std::atomic<bool> raised{false};
    std::atomic<bool> woken{false};
    std::atomic<int> receivers{0};
    // Closed on wake-up: every pending and later wait completes at once.
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> channel;
};
}  // namespace detail

class CancelSender {
public:
    explicit CancelSender(std::shared_ptr<detail::CancelState> state) : state_(std::move(state)) {}
    CancelSender(CancelSender&&) noexcept = default;
    CancelSender& operator=(CancelSender&&) noexcept;
    CancelSender(const CancelSender&) = delete;
    CancelSender& operator=(const CancelSender&) = delete;
    ~CancelSender();

    // Raises the flag.
    void send();
    // Some receiving half still exists.
    bool has_listener() const noexcept { return state_ && state_->receivers.load() > 0; }

private:
    void close();
    std::shared_ptr<detail::CancelState> state_;
};

class CancelReceiver {
public:
    explicit CancelReceiver(std::shared_ptr<detail::CancelState> state);
    CancelReceiver(const CancelReceiver& other);
    CancelReceiver& operator=(const CancelReceiver& other);
    ~CancelReceiver();

    // True once the flag was raised or the sender is gone.
    bool woken() const noexcept { return state_->woken.load(); }
    // True once the flag was raised (a dropped sender raises nothing).
    bool raised() const noexcept { return state_->raised.load(); }
    // Completes when woken; cancellable.
    Task<void> wait() const;

private:
    std::shared_ptr<detail::CancelState> state_;
};

struct CancelSignal {
    CancelSender sender;
    CancelReceiver receiver;
};

CancelSignal make_cancel_signal(const boost::asio::any_io_executor& executor);

}  // namespace vantrel
