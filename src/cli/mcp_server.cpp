#include "cli/mcp_server.h"

#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/detached.hpp>

#include "base/files.h"
#include "cli/mcp_input.h"
#include "cli/mcp_session.h"
#include "media/running_jobs.h"

namespace vantrel::cli {
namespace {

// Room for a few lines ahead of the loop; the reader waits beyond that.
constexpr std::size_t kPendingEvents = 16;

Task<Result<void>> write_messages(std::vector<Json>& messages) {
    if (messages.empty()) co_return ok();
    std::string bytes;
    for (const Json& message : messages) {
        write_json_compact(message, bytes);
        bytes += '\n';
    }
    messages.clear();
    // The bytes stay in this frame while the pool writes them; the function
    // handed over holds only a pointer.
    const std::string* pending = &bytes;
    Result<void> written = co_await run_blocking([pending] { return write_all(STDOUT_FILENO, *pending); });
    co_return written;
}

void start_call(McpStartedCall started, const std::shared_ptr<McpEventChannel>& events) {
    asio::co_spawn(new_runtime_strand(), run_mcp_tool_call(std::move(started.call), std::move(started.cancel)),
                   [events](std::exception_ptr failure, McpCallOutcome outcome) {
                       events->async_send(boost::system::error_code(),
                                          McpCallFinished{std::move(outcome), failure}, asio::detached);
                   });
}

Error abnormal_call_error(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return Error(std::string("MCP 工具调用异常终止：") + e.what());
    } catch (...) {
        return Error("MCP 工具调用异常终止");
    }
}

}  // namespace

Task<Result<void>> run_mcp_server(std::optional<std::string> bound_project) {
    auto executor = co_await asio::this_coro::executor;
    auto events = std::make_shared<McpEventChannel>(executor, kPendingEvents);
    start_line_input_reader(STDIN_FILENO, kMaxMcpLineBytes, kMcpLineTooLongMessage, events);
    // Destroying the session drops every cancellation sender, so running
    // calls stop also when this loop is abandoned.
    McpSession session(std::move(bound_project), executor);
    std::size_t running = 0;
    std::vector<Json> out;
    for (;;) {
        McpEvent event = co_await events->async_receive(asio::use_awaitable);
        if (auto* line = std::get_if<InputLine>(&event)) {
            std::optional<McpStartedCall> started = session.handle_line(line->bytes, out);
            // GCC 12 cannot compile a co_await inside CO_TRY's statement expression.
            Result<void> written = co_await write_messages(out);
            CO_TRY(std::move(written));
            if (started) {
                start_call(std::move(*started), events);
                ++running;
            }
        } else if (auto* finished = std::get_if<McpCallFinished>(&event)) {
            --running;
            if (finished->failure) co_return abnormal_call_error(finished->failure);
            session.finish_call(std::move(finished->outcome), out);
            Result<void> written = co_await write_messages(out);
            CO_TRY(std::move(written));
        } else if (auto* failure = std::get_if<InputFailure>(&event)) {
            co_return std::move(failure->error);
        } else {
            break;
        }
    }
    // End of input: abort the running calls and wait for them, writing nothing.
    session.cancel_all_calls();
    while (running > 0) {
        McpEvent event = co_await events->async_receive(asio::use_awaitable);
        if (std::holds_alternative<McpCallFinished>(event)) --running;
    }
    media::stop_local_jobs();
    co_return ok();
}

}  // namespace vantrel::cli
