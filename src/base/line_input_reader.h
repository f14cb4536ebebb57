#pragma once
// A JSON-lines server's input (the MCP server, the built-in agent's ACP
// side): a file descriptor read on a thread of its own in reads of at most
// 8 KiB, cut into lines by the line splitter, and handed to the server loop
// as events on a channel the loop may share with events of its own.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include <boost/asio/use_future.hpp>
#include <boost/system/error_code.hpp>

#include "base/result.h"

namespace vantrel {

struct InputLine {
    std::string bytes;
};
struct EndOfInput {};
// A read failure or an over-long line: the server ends with it.
struct InputFailure {
    Error error;
};

using LineInputEvent = std::variant<InputLine, EndOfInput, InputFailure>;

// Hands one event to the loop, blocking while the loop has not taken earlier
// ones; false once the loop is gone.
using DeliverLineInput = std::function<bool(LineInputEvent)>;

// Starts the detached reader of `fd`: lines of at most `max_line_bytes`
// (line feed included; a longer one is the failure `too_long_message`), a
// last line without feed, then the end. It ends after the end or a failure.
void start_line_input_reader(int fd, std::size_t max_line_bytes, std::string too_long_message,
                             DeliverLineInput deliver);

// The same onto a channel (an Asio concurrent channel of (error_code,
// event)) whose event variant holds the three input events.
template <typename Channel>
void start_line_input_reader(int fd, std::size_t max_line_bytes, std::string too_long_message,
                             std::shared_ptr<Channel> events) {
    start_line_input_reader(fd, max_line_bytes, std::move(too_long_message),
                            [events = std::move(events)](LineInputEvent input) {
                                try {
                                    std::visit(
                                        [&](auto&& item) {
                                            events->async_send(boost::system::error_code(), std::move(item),
                                                               boost::asio::use_future)
                                                .get();
                                        },
                                        std::move(input));
                                    return true;
                                } catch (...) {
                                    return false;
                                }
                            });
}

}  // namespace vantrel
