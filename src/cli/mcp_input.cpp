/*
 * Reads a file descriptor on a thread of its own and turns its bytes into events on the shared
 * channel. Complete lines are delivered in order, and the stream ends with either one failure
 * event or an end-of-input event, unless the channel stops accepting.
 */
#include "cli/mcp_input.h"

#include <cerrno>
#include <thread>
#include <unistd.h>

#include <boost/asio/use_future.hpp>

namespace vantrel::cli {
namespace {

constexpr std::size_t kReadChunkBytes = 8192;

// False once the loop is gone and the event can no longer be delivered.
bool deliver(McpEventChannel& events, McpEvent event) {
    try {
        // Blocks this thread until the channel takes the event, so a full channel holds back
        // further reading. An error from the send is rethrown by get().
        events.async_send(boost::system::error_code(), std::move(event), boost::asio::use_future).get();
        return true;
    } catch (...) {
        return false;
    }
}

void read_input(int fd, const std::shared_ptr<McpEventChannel>& events) {
    LineSplitter splitter(kMaxMcpLineBytes, "MCP 消息过大");
    char chunk[kReadChunkBytes];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            deliver(*events, McpInputFailure{Error::from_errno(errno)});
            return;
        }
        if (count == 0) break;
        bool delivered = true;
        auto pushed = splitter.push(std::string_view(chunk, static_cast<std::size_t>(count)),
                                    [&](std::string line) {
                                        // One chunk can hold many lines; after the first failed
                                        // delivery the rest are dropped.
                                        if (delivered) delivered = deliver(*events, McpInputLine{std::move(line)});
                                    });
        if (!pushed.ok()) {
            deliver(*events, McpInputFailure{std::move(pushed).error()});
            return;
        }
        if (!delivered) return;
    }
    // A last line without a newline still counts and goes out before the end-of-input event.
    if (splitter.has_partial_line() && !deliver(*events, McpInputLine{splitter.take_partial_line()})) return;
    deliver(*events, McpEndOfInput{});
}

}  // namespace

void start_mcp_input_reader(int fd, std::shared_ptr<McpEventChannel> events) {
    std::thread([fd, events = std::move(events)] { read_input(fd, events); }).detach();
}

}  // namespace vantrel::cli
