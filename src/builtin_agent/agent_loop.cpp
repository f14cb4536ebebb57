/*
 * Alternates model steps and tool calls until a reply asks for no tool. The earlier history and
 * the messages added by this run are kept apart: each request carries both, but only the added
 * ones are returned. A failed tool call is handed to the model as text and the run goes on,
 * whereas a failed model step, a stop from a hook or too many rounds ends the run with an error
 * and without its messages.
 */
#include "builtin_agent/agent_loop.h"

#include <cctype>

#include "builtin_agent/tool_result_items.h"

namespace vantrel::builtin_agent {

namespace {

constexpr const char* kInvalidArgumentsMessage = "工具参数不是有效的 JSON 对象";

bool blank(std::string_view text) {
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// The arguments as the model wrote them, read as the object a tool takes;
// no arguments at all are an empty object.
Result<Json> tool_arguments(std::string_view text) {
    if (blank(text)) return Json::object();
    auto parsed = parse_json(text);
    // Parsing is not enough: `[1]` and `null` are valid JSON but are refused like broken text.
    if (!parsed.ok() || !parsed->is_object()) return Error(kInvalidArgumentsMessage);
    return std::move(parsed).value();
}

// Keeps the order of the reply, which is also the order in which the calls are run.
std::vector<ToolCall> tool_calls_of(const AssistantMessage& reply) {
    std::vector<ToolCall> calls;
    for (const AssistantContent& content : reply.content)
        if (const auto* call = std::get_if<ToolCall>(&content)) calls.push_back(*call);
    return calls;
}

struct ToolStep {
    ToolOutcome outcome;
    std::vector<ToolResultItem> items;  // what the model reads
};

Task<ToolStep> run_tool(const ToolCaller& call_tool, const ToolCall& call) {
    auto arguments = tool_arguments(call.function.arguments);
    // Stays in place when the arguments are unusable, so the tool is not called and the model
    // reads this message as the result.
    Result<Json> answer = Error(kInvalidArgumentsMessage);
    if (arguments.ok()) answer = co_await call_tool(call.function.name, std::move(arguments).value());
    if (!answer.ok()) {
        const std::string message = answer.error().message();
        // The same text goes to the hooks, as the outcome's error, and to the model, as the only
        // item.
        co_return ToolStep{.outcome = {.error = message, .output = "", .mcp_result = std::nullopt},
                           .items = {TextContent{message}}};
    }
    ToolStep step;
    step.items = tool_result_items(*answer);
    step.outcome.output = tool_result_text(*answer);
    // Moved last, because the items and the output text above are read from the same answer.
    step.outcome.mcp_result = std::move(answer).value();
    co_return step;
}

// One streamed model step: its final answer, with every text piece handed
// to the hooks on the way.
Task<Result<AssistantMessage>> stream_step(const AgentLoopSetup& setup, ModelRequest request) {
    auto opened = co_await setup.model->stream(std::move(request));
    if (!opened.ok()) co_return std::move(opened).error();
    ModelStream stream = std::move(opened).value();
    while (auto item = co_await stream.next()) {
        if (auto* delta = std::get_if<TextDelta>(&*item)) {
            // Without hooks the piece is skipped; the returned message comes from the final answer
            // and not from the pieces.
            if (!setup.hooks) continue;
            if (auto stop = co_await setup.hooks->on_text_delta(std::move(delta->text))) co_return Error(*stop);
        } else if (auto* failure = std::get_if<StreamError>(&*item)) {
            co_return Error(std::move(failure->message));
        } else if (auto* answer = std::get_if<CompletionResponse>(&*item)) {
            co_return std::move(answer->message);
        }
        // Reasoning and tool calls arrive again, complete, in the final answer.
    }
    // Reached only when the stream ran out before a final answer, even if text pieces had already
    // arrived.
    co_return Error(kModelStreamEndedEarlyMessage);
}

}  // namespace

std::string tool_round_limit_message(int max_rounds) {
    return "工具调用轮数已达上限（" + std::to_string(max_rounds) + "）";
}

Task<Result<std::vector<Message>>> run_agent_loop(AgentLoopSetup setup, std::string prompt,
                                                  std::vector<Message> history) {
    // The prompt is the first added message, so the caller gets it back together with the replies.
    std::vector<Message> added{user_text_message(std::move(prompt))};
    // `rounds` counts the finished tool rounds, not the model steps.
    for (int rounds = 0;; ++rounds) {
        ModelRequest request{.preamble = setup.instructions,
                             .model = std::nullopt,
                             .history = history,
                             .tools = setup.tools,
                             .additional_params = setup.additional_params};
        request.history.insert(request.history.end(), added.begin(), added.end());
        auto step = co_await stream_step(setup, std::move(request));
        if (!step.ok()) co_return std::move(step).error();
        AssistantMessage reply = std::move(step).value();
        const std::vector<ToolCall> calls = tool_calls_of(reply);
        if (calls.empty()) {
            // A reply without content is left out, and the run still succeeds.
            if (!reply.content.empty()) added.emplace_back(std::move(reply));
            co_return added;
        }
        // With max_rounds 20 the model gets up to 21 steps: the last one, at rounds == 20, may
        // still answer in text, but if it asks for tools the run fails before any of them starts.
        if (rounds == setup.max_rounds) co_return Error(tool_round_limit_message(setup.max_rounds));
        // `calls` holds copies, so it stays usable after this move. The reply has to precede the
        // results that refer to its calls.
        added.emplace_back(std::move(reply));

        UserMessage results;
        for (const ToolCall& call : calls) {
            const std::string& name = call.function.name;
            // Asked before the tool runs, so a stop here prevents the call.
            if (setup.hooks)
                if (auto stop = co_await setup.hooks->on_tool_call(name, call.wire_id(), call.function.arguments))
                    co_return Error(*stop);
            ToolStep tool = co_await run_tool(setup.call_tool, call);
            if (setup.hooks)
                if (auto stop = co_await setup.hooks->on_tool_result(name, call.wire_id(), tool.outcome))
                    co_return Error(*stop);
            // Both ids are carried over from the call so that the result can be matched to it.
            results.content.emplace_back(
                ToolResult{.id = call.id, .call_id = call.call_id, .content = std::move(tool.items)});
        }
        added.emplace_back(std::move(results));
    }
}

}  // namespace vantrel::builtin_agent
