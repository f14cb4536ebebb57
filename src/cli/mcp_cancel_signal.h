#pragma once
// The cell through which the MCP loop tells one running call to stop: one
// sending half (kept by the loop), one receiving half (watched by the call).
// The receiver wakes when a value is sent or when the sender is dropped.

#include <atomic>
#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/system/error_code.hpp>

#include "base/runtime.h"

namespace vantrel::cli {

namespace detail {
struct McpCancelState {
    explicit McpCancelState(const boost::asio::any_io_executor& executor) : channel(executor, 1) {}
    std::atomic<bool> woken{false};
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> channel;
};
}  // namespace detail

class McpCancelSender {
public:
    explicit McpCancelSender(std::shared_ptr<detail::McpCancelState> state) : state_(std::move(state)) {}
    McpCancelSender(McpCancelSender&&) noexcept = default;
    McpCancelSender& operator=(McpCancelSender&&) noexcept;
    McpCancelSender(const McpCancelSender&) = delete;
    McpCancelSender& operator=(const McpCancelSender&) = delete;
    ~McpCancelSender();

    void send();

private:
    void close();
    std::shared_ptr<detail::McpCancelState> state_;
};

class McpCancelReceiver {
public:
    explicit McpCancelReceiver(std::shared_ptr<detail::McpCancelState> state) : state_(std::move(state)) {}

    // True once a value was sent or the sender is gone.
    bool woken() const noexcept { return state_->woken.load(); }
    // Completes when woken; cancellable.
    Task<void> wait() const;

private:
    std::shared_ptr<detail::McpCancelState> state_;
};

struct McpCancelSignal {
    McpCancelSender sender;
    McpCancelReceiver receiver;
};

McpCancelSignal make_mcp_cancel_signal(const boost::asio::any_io_executor& executor);

}  // namespace vantrel::cli
