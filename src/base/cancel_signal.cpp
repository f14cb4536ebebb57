/*
 * One shared state links a sender with its receivers: waking sets a flag and closes the channel,
 * which ends every wait on it. Sending also raises the stop flag, while dropping or replacing the
 * sender only wakes.
 */
#include "base/cancel_signal.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vantrel {

CancelSender& CancelSender::operator=(CancelSender&& other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}

CancelSender::~CancelSender() { close(); }

void CancelSender::send() {
    if (!state_) return;
    // Set before woken, so a receiver that sees itself woken by a send also sees the flag raised.
    state_->raised = true;
    state_->woken = true;
    state_->channel.close();
}

void CancelSender::close() {
    if (!state_) return;
    state_->woken = true;
    state_->channel.close();
    state_.reset();
}

CancelReceiver::CancelReceiver(std::shared_ptr<detail::CancelState> state) : state_(std::move(state)) {
    ++state_->receivers;
}

CancelReceiver::CancelReceiver(const CancelReceiver& other) : state_(other.state_) { ++state_->receivers; }

CancelReceiver& CancelReceiver::operator=(const CancelReceiver& other) {
    if (this != &other) {
        // Counting up first keeps the count from touching zero when both receivers share one
        // state.
        ++other.state_->receivers;
        --state_->receivers;
        state_ = other.state_;
    }
    return *this;
}

CancelReceiver::~CancelReceiver() { --state_->receivers; }

Task<void> CancelReceiver::wait() const {
    if (woken()) co_return;
    // Nothing is ever sent: only the closed channel ends the wait.
    auto state = state_;
    // The local copy keeps the channel alive during the wait; as_tuple returns the closing error
    // as a value instead of throwing it.
    co_await state->channel.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
}

CancelSignal make_cancel_signal(const boost::asio::any_io_executor& executor) {
    auto state = std::make_shared<detail::CancelState>(executor);
    return CancelSignal{CancelSender(state), CancelReceiver(state)};
}

}  // namespace vantrel
