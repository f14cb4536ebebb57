/*
 * Races the tool dispatch against the cancellation signal and maps the ending to a tool result:
 * cancelled, failed or successful. Tool failures are ordinary results, while unexpected exceptions
 * leave the coroutine.
 */
#include "cli/mcp_tool_call.h"

#include <optional>

#include "cli/mcp_tool_result.h"

namespace vantrel::cli {

Task<McpCallOutcome> run_mcp_tool_call(McpToolCall call, CancelReceiver cancel) {
    // The name is not moved, because the success result needs it later.
    Task<Result<Json>> dispatch = tools::dispatch_tool(std::move(call.arguments), call.name, std::move(call.scope));
    Task<void> watch = cancel.wait();
    // A cancellation that is ready together with the result, or with a
    // failure, wins.
    std::optional<Result<Json>> outcome;
    try {
        outcome = co_await race_cancellable(std::move(dispatch), std::move(watch));
    } catch (...) {
        // With the signal awake the exception is dropped, and the empty outcome leads to the
        // cancellation answer below.
        if (!cancel.woken()) throw;
    }
    if (!outcome || cancel.woken())
        co_return McpCallOutcome{std::move(call.id), make_tool_error_result("工具请求已取消；已完成的操作保留")};
    if (!outcome->ok()) co_return McpCallOutcome{std::move(call.id), make_tool_error_result(outcome->error().message())};
    co_return McpCallOutcome{std::move(call.id),
                             make_tool_success_result(call.name, std::move(*outcome).value(), call.output_schemas)};
}

}  // namespace vantrel::cli
