#pragma once
// The MCP server's protocol state: handshake, method table, admission of
// concurrent tool calls and their cancellation signals, progress tokens. It
// turns each input line and each finished call into outgoing messages; the
// server loop does the reading, writing and running.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "base/json.h"
#include "base/cancel_signal.h"
#include "cli/mcp_tool_call.h"

namespace vantrel::cli {

inline constexpr std::size_t kMaxActiveMcpCalls = 8;

struct McpStartedCall {
    McpToolCall call;
    CancelReceiver cancel;
};

class McpSession {
public:
    // `executor` carries the cancellation signals of admitted calls.
    McpSession(std::optional<std::string> bound_project, boost::asio::any_io_executor executor);

    // One input line: the answers to write at once go to `out`, in order; an
    // admitted `tools/call` comes back to be started.
    std::optional<McpStartedCall> handle_line(std::string_view line, std::vector<Json>& out);
    // A call's outcome: its closing progress notification, if still due, and
    // its response.
    void finish_call(McpCallOutcome outcome, std::vector<Json>& out);
    // Wakes the cancellation signal of every running call.
    void cancel_all_calls();

    std::size_t active_calls() const noexcept { return active_calls_.size(); }
    const std::string& protocol_version() const noexcept { return protocol_version_; }

private:
    void handle_request(const Json& message, std::vector<Json>& out, std::optional<McpStartedCall>& started);
    void handle_notification(const Json& message);
    void handle_initialize(const Json& id, const Json& params, std::vector<Json>& out);
    void handle_tools_list(const Json& id, const Json& params, std::vector<Json>& out);
    std::optional<McpStartedCall> admit_tool_call(const Json& id, const Json& params, std::vector<Json>& out);

    std::optional<std::string> bound_project_;
    boost::asio::any_io_executor executor_;
    // Empty until a successful initialize.
    std::string protocol_version_;
    std::map<std::string, CancelSender> active_calls_;
    std::map<std::string, Json> progress_tokens_;
};

}  // namespace vantrel::cli
