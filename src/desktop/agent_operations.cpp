// The agent panel's operations: the catalogue, a project's turn (status,
// cancel, permissions, the conversation's catch-up record), starting turns
// and the agents' configuration options. The agent subsystem does the work;
// these bodies read the arguments in their operations' order.

#include <optional>

#include "agent/agent_catalog.h"
#include "agent/agent_config_options.h"
#include "agent/agent_registries.h"
#include "agent/agent_snapshot.h"
#include "agent/agent_turn.h"
#include "agent/pending_permissions.h"
#include "agent/stream_job_sync.h"
#include "base/non_negative_integer.h"
#include "desktop/agent_proposal.h"
#include "desktop/native_operation_groups.h"

namespace vantrel::desktop {
namespace {

// The catalogue call is synchronous, so it is handed to run_blocking and awaited rather than made
// directly in the coroutine.
Task<Result<Json>> agents_operation(const NativeCall&) {
    co_return co_await run_blocking([] { return agent::agents(); });
}

Task<Result<Json>> agent_status_operation(const NativeCall& call) { co_return agent::agent_status(call.id); }

// Only a JSON integer of at least 0 is a cursor; anything else asks for the
// whole state.
std::optional<std::uint64_t> after_cursor(const NativeCall& call) {
    return non_negative_integer(member_as_received(call, "afterCursor"));
}

// The call is held by reference across the await, so the caller must keep it alive until the task
// has finished.
Task<Result<Json>> agent_snapshot_operation(const NativeCall& call) {
    const std::optional<std::uint64_t> cursor = after_cursor(call);
    // Capturing by reference works because this coroutine stays suspended, with cursor in its
    // frame, until the awaited work is done. The return type is spelled out so that TRY can return
    // an error from the lambda.
    co_return co_await run_blocking([&]() -> Result<Json> {
        // The jobs are synced before the snapshot is taken, so the snapshot can include what the
        // sync adds to the stream; a failed sync ends the operation without a snapshot.
        TRY(agent::sync_project_jobs_to_stream(call.id));
        return agent::agent_snapshot(call.id, cursor);
    });
}

// Answers null in every case; nothing about the cancellation is reported back to the caller.
Task<Result<Json>> cancel_agent_operation(const NativeCall& call) {
    agent::cancel_agent(call.id);
    co_return Json();
}

// The qualifier selects the function of the same name in the agent namespace. It gets the
// arguments whole, as nothing is read or checked here.
Task<Result<Json>> respond_permission_operation(const NativeCall& call) {
    co_return agent::respond_permission_operation(call.args);
}

// A bad argument ends the operation in CO_TRY, before a turn is started; a complete request is
// moved into the turn.
Task<Result<Json>> propose_with_agent_operation(const NativeCall& call) {
    agent::ProposalRequest request = CO_TRY(read_agent_proposal(call));
    co_return co_await agent::run_agent_turn(std::move(request));
}

// Takes the same path as propose_with_agent_operation and differs just in the reader that fills
// the request.
Task<Result<Json>> propose_operation(const NativeCall& call) {
    agent::ProposalRequest request = CO_TRY(read_builtin_proposal(call));
    co_return co_await agent::run_agent_turn(std::move(request));
}

Task<Result<Json>> agent_config_options_operation(const NativeCall& call) {
    std::string agent_id = CO_TRY(required_text(call, "agentId"));
    co_return co_await agent::agent_config_options(call.id, std::move(agent_id));
}

// The order of the reads decides which fault is reported: with both agentId and value missing, the
// message is about agentId.
Task<Result<Json>> set_agent_config_option_operation(const NativeCall& call) {
    std::string agent_id = CO_TRY(required_text(call, "agentId"));
    std::string config_id = CO_TRY(required_text(call, "configId"));
    std::string value = CO_TRY(required_text(call, "value"));
    co_return co_await agent::set_agent_config_option(call.id, std::move(agent_id), std::move(config_id),
                                                      std::move(value));
}

}  // namespace

// The handlers are local to this unit, so this table is what makes them reachable; a new one needs
// an entry here under the name callers use.
std::vector<NativeOperation> agent_operations() {
    return {{"agents", agents_operation},
            {"agentConfigOptions", agent_config_options_operation},
            {"setAgentConfigOption", set_agent_config_option_operation},
            {"proposeWithAgent", propose_with_agent_operation},
            {"propose", propose_operation},
            {"cancelAgent", cancel_agent_operation},
            {"agentStatus", agent_status_operation},
            {"agentSnapshot", agent_snapshot_operation},
            {"respondPermission", respond_permission_operation}};
}

}  // namespace vantrel::desktop
