#pragma once
// The built-in agent's run: model steps over the hosted model, streamed,
// with the tools of its tool server, until the model answers without asking
// for a tool. Progress reaches a hook object as it happens; a hook may stop
// the run.
//
// One round is one model step that asks for tools: its answer becomes an
// assistant message (text, reasoning with signatures, tool calls as the model
// gave them), then each call, one after another, goes on_tool_call → the tool
// → on_tool_result and becomes a tool result; the round's results travel in
// one user message. MCP text blocks become text items, image blocks image
// items with their media type, other blocks their compact JSON as text; a
// call that failed gives the model its error text.
//
// Failures of a run, as its error text: a hook's stop reason; a model call's
// error; a stream error item's message; a stream that ended without its
// final answer: "模型连接提前结束，请重试；已完成的工具操作保留"; a model still
// asking for tools after `max_rounds` rounds: "工具调用轮数已达上限（20）"
// (the number is `max_rounds`).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "builtin_agent/conversation.h"
#include "builtin_agent/hosted_chat_model.h"
#include "builtin_agent/model_request.h"

namespace vantrel::builtin_agent {

inline constexpr const char* kModelStreamEndedEarlyMessage = "模型连接提前结束，请重试；已完成的工具操作保留";

// The text of the round limit: "工具调用轮数已达上限（" + max_rounds + "）".
std::string tool_round_limit_message(int max_rounds);

// What one tool call gave: an error with its text, or the output text the
// model reads (an MCP result's text blocks joined by line feeds) with the MCP
// result itself when the tool server answered.
struct ToolOutcome {
    std::optional<std::string> error;
    std::string output;
    std::optional<Json> mcp_result;
};

// Hooks of one run: each answers continue (nullopt) or stop with a reason.
class AgentHooks {
public:
    virtual ~AgentHooks() = default;
    virtual Task<std::optional<std::string>> on_text_delta(std::string piece) = 0;
    virtual Task<std::optional<std::string>> on_tool_call(std::string name, std::string call_id,
                                                          std::string arguments) = 0;
    virtual Task<std::optional<std::string>> on_tool_result(std::string name, std::string call_id,
                                                            const ToolOutcome& outcome) = 0;
};

// Function the loop calls a tool with (the turn binds it to McpStdioClient::call_tool):
// the MCP CallToolResult object, or the error text of a call that failed.
using ToolCaller = std::function<Task<Result<Json>>(std::string name, Json arguments)>;

struct AgentLoopSetup {
    const HostedChatModel* model = nullptr;
    std::string instructions;  // the system text of every model step
    std::optional<Json> additional_params;
    std::vector<ToolDefinition> tools;
    ToolCaller call_tool;
    AgentHooks* hooks = nullptr;  // none: nobody watches the run
    int max_rounds = 20;
};

// The messages this run added (prompt, replies, tool calls, tool results),
// in order, the history not repeated; or the run's error text.
Task<Result<std::vector<Message>>> run_agent_loop(AgentLoopSetup setup, std::string prompt,
                                                  std::vector<Message> history);

}  // namespace vantrel::builtin_agent
