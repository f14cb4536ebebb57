#pragma once
// The MCP server's input: standard input read on a thread of its own in
// reads of at most 8 KiB, cut into lines of at most 8,388,608 bytes (line
// feed included), and handed to the server loop as events on one channel
// that the finished calls share.

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <variant>

#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/system/error_code.hpp>

#include "base/line_splitter.h"
#include "base/result.h"
#include "cli/mcp_tool_call.h"

namespace vantrel::cli {

inline constexpr std::size_t kMaxMcpLineBytes = 8'388'608;

struct McpInputLine {
    std::string bytes;
};
struct McpEndOfInput {};
// A read failure or an over-long line: the server ends with it.
struct McpInputFailure {
    Error error;
};
struct McpCallFinished {
    McpCallOutcome outcome;
    std::exception_ptr failure;  // set when the call failed abnormally
};

using McpEvent = std::variant<McpInputLine, McpEndOfInput, McpInputFailure, McpCallFinished>;
using McpEventChannel = boost::asio::experimental::concurrent_channel<void(boost::system::error_code, McpEvent)>;

// Starts the detached reader of file descriptor `fd`. It blocks while the
// loop has not taken earlier lines, and ends after end of input or a failure.
void start_mcp_input_reader(int fd, std::shared_ptr<McpEventChannel> events);

}  // namespace vantrel::cli
