#pragma once
// The built-in turn's progress as the client sees it: reply text, tool calls
// and tool results of a run become session updates, recorded in the session
// and sent over the connection, while the session's pending record keeps the
// reply and every tool step so that an interrupted turn can be reported on
// the next one. A hook stops the run only when it cannot record or send.

#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "builtin_agent/acp_agent_connection.h"
#include "builtin_agent/agent_loop.h"
#include "builtin_agent/builtin_session.h"

namespace vantrel::builtin_agent {

// The pending reply stops growing once it has passed this many bytes.
inline constexpr std::size_t kPendingTextLimit = 199'999;

// {"sessionUpdate": "tool_call", ..., "status": "in_progress", "rawInput"}:
// the arguments read as JSON, null when they are not JSON.
Json tool_call_update_record(const std::string& name, const std::string& call_id, const std::string& arguments);

// {"sessionUpdate": "tool_call_update", ..., "status", "rawOutput",
// "content"}: the MCP result in its protocol form (the output or error text
// as one text block without one), "failed" for an error or an MCP result
// marked "isError", and each of its content blocks as one content entry.
Json tool_result_update_record(const std::string& name, const std::string& call_id, const ToolOutcome& outcome);

// Under the session lock: appends `update` to the pending tool records when
// a turn is pending, then saves the session in either case. Writes the file:
// run it on the blocking pool.
Result<void> record_tool_update(BuiltinSession& session, const Json& update);

class BuiltinAgentHooks final : public AgentHooks {
public:
    BuiltinAgentHooks(std::shared_ptr<AcpAgentConnection> connection, std::shared_ptr<BuiltinSession> session)
        : connection_(std::move(connection)), session_(std::move(session)) {}

    Task<std::optional<std::string>> on_text_delta(std::string piece) override;
    Task<std::optional<std::string>> on_tool_call(std::string name, std::string call_id,
                                                  std::string arguments) override;
    Task<std::optional<std::string>> on_tool_result(std::string name, std::string call_id,
                                                    const ToolOutcome& outcome) override;

private:
    // Saves the tool step, then sends it; nothing is sent when the save fails.
    Task<std::optional<std::string>> record_and_send_tool_step(Json update);

    std::shared_ptr<AcpAgentConnection> connection_;
    std::shared_ptr<BuiltinSession> session_;
};

}  // namespace vantrel::builtin_agent
