#include "cli/mcp_tool_call.h"

#include <exception>
#include <optional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "cli/mcp_tool_result.h"

namespace vantrel::cli {

namespace asio = boost::asio;

asio::awaitable<McpCallOutcome> run_mcp_tool_call(McpToolCall call, McpCancelReceiver cancel) {
    auto executor = co_await asio::this_coro::executor;
    // Each branch suspends once before its work: Asio 1.81 lets a branch that
    // finished without suspending throw out of its thread when it is
    // cancelled at that moment. co_spawn also needs a default-constructible
    // result, which Result<Json> is not.
    auto watch = [](McpCancelReceiver cancel) -> asio::awaitable<void> {
        co_await asio::post(asio::use_awaitable);
        co_await cancel.wait();
    };
    auto dispatch = [](Json arguments, std::string name,
                       tools::ToolScope scope) -> asio::awaitable<std::optional<Result<Json>>> {
        co_await asio::post(asio::use_awaitable);
        co_return co_await tools::dispatch_tool(std::move(arguments), std::move(name), std::move(scope));
    };
    auto [order, cancel_exception, dispatch_exception, outcome] =
        co_await asio::experimental::make_parallel_group(
            asio::co_spawn(executor, watch(cancel), asio::deferred),
            asio::co_spawn(executor, dispatch(std::move(call.arguments), call.name, std::move(call.scope)),
                           asio::deferred))
            .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    (void)cancel_exception;

    // A cancellation that is ready together with the result wins.
    if (order[0] == 0 || cancel.woken())
        co_return McpCallOutcome{std::move(call.id), make_tool_error_result("工具请求已取消；已完成的操作保留")};
    if (dispatch_exception) std::rethrow_exception(dispatch_exception);
    if (!outcome->ok()) co_return McpCallOutcome{std::move(call.id), make_tool_error_result(outcome->error().message())};
    co_return McpCallOutcome{std::move(call.id),
                             make_tool_success_result(call.name, std::move(*outcome).value(), call.output_schemas)};
}

}  // namespace vantrel::cli
