/*
 * Lets one holder tell another to stop, through shared state made of a flag and a one-slot
 * channel. Sending or dropping the sender sets the flag before it touches the channel, so a
 * receiver that checks first does not need to wait.
 */
#include "cli/mcp_cancel_signal.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vantrel::cli {

McpCancelSender& McpCancelSender::operator=(McpCancelSender&& other) noexcept {
    if (this != &other) {
        // Closing first wakes the receiver of the signal being replaced, which would otherwise
        // lose its sender unnoticed.
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}

McpCancelSender::~McpCancelSender() { close(); }

void McpCancelSender::send() {
    if (!state_) return;
    state_->woken = true;
    state_->channel.try_send(boost::system::error_code());
}

void McpCancelSender::close() {
    if (!state_) return;
    state_->woken = true;
    state_->channel.close();
    state_.reset();
}

Task<void> McpCancelReceiver::wait() const {
    if (woken()) co_return;
    // Either a value or the closed channel ends the wait; both mean "stop".
    co_await state_->channel.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
}

McpCancelSignal make_mcp_cancel_signal(const boost::asio::any_io_executor& executor) {
    auto state = std::make_shared<detail::McpCancelState>(executor);
    return McpCancelSignal{McpCancelSender(state), McpCancelReceiver(state)};
}

}  // namespace vantrel::cli
