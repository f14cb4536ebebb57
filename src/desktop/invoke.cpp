/*
 * Routes page calls by command name and turns each result into a reply. Subscribing and native
 * calls are spawned as detached tasks, so handle_invoke returns without waiting for them, while
 * unsubscribing is answered inline. Within a task, returned errors and caught exceptions end up in
 * one Result, which answer() sends as a value or a message.
 */
#include "desktop/invoke.h"

#include <exception>

#include <boost/asio/detached.hpp>

#include "base/free_memory.h"
#include "base/runtime.h"
#include "desktop/agent_stream_commands.h"
#include "desktop/command_arguments.h"
#include "desktop/native_call_command.h"
#include "desktop/native_call_dispatcher.h"

namespace vantrel::desktop {
namespace {

void answer(InvokeReply& reply, Result<Json> result) {
    if (result.ok()) reply.resolve(std::move(result).value());
    else reply.reject(result.error().message());  // the outermost text only
}

// The first argument that fails to read ends the call, so the stream code receives only a complete
// request. `args` refers into the message held by answer_in_task, whose frame outlives this
// awaited task.
Task<Result<Json>> subscribe(const Json& args, std::string window_label) {
    constexpr std::string_view command = "agent_subscribe";
    AgentSubscribeRequest request{.window_label = std::move(window_label)};
    request.project_id = CO_TRY(command_string(args, command, "projectId"));
    request.after_cursor = CO_TRY(command_optional_u64(args, command, "afterCursor"));
    request.channel = CO_TRY(command_channel(args, command, "onEvent"));
    co_return co_await subscribe_agent_stream(std::move(request));
}

Result<Json> unsubscribe(const Json& args, const std::string& window_label) {
    const std::string id = TRY(command_string(args, "agent_unsubscribe", "subscriptionId"));
    return unsubscribe_agent_stream(window_label, id);
}

// Runs on its own strand until it answers. A body that throws still answers;
// a task dropped at shut-down answers nothing, as the page is gone.
Task<void> answer_in_task(InvokeMessage message) {
    // Each path that reaches answer() overwrites this initial error.
    Result<Json> result = Error("");
    try {
        const NativeDispatch dispatch = dispatch_native_call_operation;
        if (message.command == "native_call")
            result = co_await run_native_call(std::move(message.args), dispatch);
        else
            result = co_await subscribe(message.args, message.window_label);
    } catch (const boost::system::system_error& e) {
        // Rethrowing skips the answer below. This handler has to stand before the std::exception
        // one, because system_error derives from std::exception and would be caught there.
        if (e.code() == asio::error::operation_aborted) throw;
        result = Error(e.what());
    } catch (const std::exception& e) {
        result = Error(e.what());
    }
    answer(*message.reply, std::move(result));
    // An edit or a listing of large projects leaves hundreds of megabytes free.
    release_free_memory_soon();
}

}  // namespace

bool handle_invoke(InvokeMessage message) {
    if (message.command == "native_call" || message.command == "agent_subscribe") {
        // The coroutine takes the message by value, so it still owns the arguments and the reply
        // after this function returns. A new strand for each call keeps that call's steps in
        // sequence without tying them to other calls.
        asio::co_spawn(new_runtime_strand(), answer_in_task(std::move(message)), asio::detached);
        return true;
    }
    if (message.command == "agent_unsubscribe") {
        answer(*message.reply, unsubscribe(message.args, message.window_label));
        return true;
    }
    return false;
}

std::string unknown_command_message(const std::string& command) { return "command " + command + " not found"; }

}  // namespace vantrel::desktop
