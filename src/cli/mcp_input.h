#pragma once
// The MCP server's events: the lines of standard input (base's line input
// reader, lines of at most 8,388,608 bytes) and the finished calls, on one
// channel.

#include <cstddef>
#include <exception>
#include <variant>

#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/system/error_code.hpp>

#include "base/line_input_reader.h"
#include "cli/mcp_tool_call.h"

namespace vantrel::cli {

inline constexpr std::size_t kMaxMcpLineBytes = 8'388'608;
inline constexpr const char* kMcpLineTooLongMessage = "MCP 消息过大";

struct McpCallFinished {
    McpCallOutcome outcome;
    std::exception_ptr failure;  // set when the call failed abnormally
};

using McpEvent = std::variant<InputLine, EndOfInput, InputFailure, McpCallFinished>;
using McpEventChannel = boost::asio::experimental::concurrent_channel<void(boost::system::error_code, McpEvent)>;

}  // namespace vantrel::cli
