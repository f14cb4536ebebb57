/*
 * Carries one prompt from the request to the stored result. Prompt text, project document,
 * endpoint and model settings are obtained first, then the session is prepared, and only after
 * that are the login token fetched and the tool server started. The collected values travel in one
 * struct to the stage that lists the tools, runs the agent loop and stores its messages. The first
 * failing step ends the turn with its error, but a connected tool server is shut down before that
 * error is returned.
 */
#include "builtin_agent/builtin_agent_turn.h"

#include <mutex>

#include "builtin_agent/agent_loop.h"
#include "builtin_agent/builtin_agent_hooks.h"
#include "builtin_agent/builtin_turn_preparation.h"
#include "builtin_agent/hosted_agent_identity.h"
#include "builtin_agent/hosted_chat_model.h"
#include "builtin_agent/mcp_agent_tools.h"
#include "builtin_agent/mcp_stdio_client.h"
#include "builtin_agent/session_update_record.h"
#include "online/cloud_address.h"
#include "online/cloud_credentials.h"
#include "online/hosted_agent_models.h"
#include "store/project_document.h"
#include "store/project_instructions.h"

namespace vantrel::builtin_agent {

namespace {

// What the turn knows once the session is prepared.
struct TurnGround {
    std::string prompt;
    std::string project_id;
    // Moved into the agent loop, so one ground serves a single run.
    std::vector<Message> history;
    // The agent loop holds a plain pointer to this model, so the ground has to outlive the run.
    HostedChatModel model;
    Json additional_params;
};

// The token is the one required for the resolved base URL, so the address must be known first. The
// turn runs this on the blocking pool.
Result<std::string> login_token() {
    const std::string base = TRY(online::resolve_cloud_base_url());
    return online::require_cloud_token(base);
}

// Appends the run's messages and clears the pending record; saved at once.
Result<void> store_final_result(BuiltinSession& session, const std::vector<Message>& added) {
    // One lock covers both changes and the save, so the file is written with the finished messages
    // and without the pending record, not with a state in between.
    std::lock_guard session_lock(session.mutex);
    for (const Message& message : added) session.saved.messages.push_back(message_to_json(message));
    session.saved.pending.reset();
    return save_builtin_session(session);
}

// The steps that need the tool server: its tools checked and announced, the
// run, and its final result stored.
Task<Result<void>> run_with_tool_server(TurnGround& ground, McpStdioClient& client,
                                        const std::shared_ptr<BuiltinSession>& session,
                                        const std::shared_ptr<AcpAgentConnection>& connection, int max_rounds) {
    auto listed = co_await client.list_tools();
    const std::vector<McpTool> tools = CO_TRY(std::move(listed));
    // Comes before the announcement, so the client is not told that the tools are ready when this
    // check fails.
    CO_TRY(check_editing_tools(tools));
    auto announced = co_await record_session_update(*connection, *session, tools_ready_update(tools.size()));
    CO_TRY(std::move(announced));

    const std::string project_id = ground.project_id;
    // The reference capture holds because this coroutine, which owns `project_id`, stays suspended
    // until the pool has finished.
    auto instructions = co_await run_blocking([&project_id] { return store::format_project_instructions(project_id); });
    std::string system_text = CO_TRY(std::move(instructions));
    // Lives in this coroutine's frame while the setup keeps only its address; the run is awaited
    // below, so the hooks outlast it.
    BuiltinAgentHooks hooks(connection, session);
    AgentLoopSetup setup{
        .model = &ground.model,
        .instructions = std::move(system_text),
        .additional_params = ground.additional_params,
        .tools = agent_tool_definitions(tools),
        .call_tool = mcp_tool_caller(client),
        .hooks = &hooks,
        .max_rounds = max_rounds,
    };
    auto run = co_await run_agent_loop(std::move(setup), ground.prompt, std::move(ground.history));
    // A failed or stopped run leaves here, before store_final_result, so the pending record with
    // the tool steps noted so far is not cleared.
    const std::vector<Message> added = CO_TRY(std::move(run));
    if (added.empty()) co_return Error("Agent 未返回会话历史");
    co_return co_await run_blocking([&session, &added] { return store_final_result(*session, added); });
}

}  // namespace

Task<Result<void>> run_builtin_agent_turn(Json prompt_request, std::shared_ptr<BuiltinSession> session,
                                          std::shared_ptr<AcpAgentConnection> connection,
                                          BuiltinTurnOptions options) {
    std::string prompt = CO_TRY(joined_prompt_text(prompt_request));
    std::string project_id;
    {
        // The id is copied out under the lock, so the reads below need not hold the session.
        std::lock_guard session_lock(session->mutex);
        project_id = session->saved.project_id;
    }
    // Only success matters here: the document's content is dropped, and a project that cannot be
    // read ends the turn early.
    auto project = co_await run_blocking([&project_id] { return store::read_project_document(project_id); });
    CO_TRY(std::move(project));
    auto endpoint = co_await run_blocking([] { return resolve_hosted_agent_endpoint(); });
    const std::string api_base = CO_TRY(std::move(endpoint)).endpoint;
    auto loaded = co_await online::load_hosted_agent_settings(project_id);
    online::HostedAgentRequestSettings settings = CO_TRY(std::move(loaded));

    // Placed after the reads above, so a failure in any of them returns before the session is
    // prepared. The captured locals stay valid because the result is awaited at once.
    auto prepare = [&session, &prompt, &settings] { return prepare_builtin_session(*session, prompt, settings.model); };
    auto prepared = co_await run_blocking(std::move(prepare));
    PreparedTurn turn = CO_TRY(std::move(prepared));
    auto token = co_await run_blocking(login_token);
    std::string bearer_token = CO_TRY(std::move(token));
    // `prompt` can be moved only now, since preparing the session read it by reference.
    TurnGround ground{
        .prompt = std::move(prompt),
        .project_id = std::move(turn.project_id),
        .history = std::move(turn.history),
        .model = HostedChatModel(settings.model, ChatCompletionClient{api_base, std::move(bearer_token)}),
        .additional_params = std::move(settings.extra_parameters),
    };

    // Uses the ground's project id because the one in `turn` has been moved from.
    McpClientOptions server = CO_TRY(builtin_tool_server_options(ground.project_id, options.tool_server));
    auto connected = co_await McpStdioClient::connect(std::move(server));
    std::unique_ptr<McpStdioClient> client = CO_TRY(std::move(connected));
    // Kept in a variable and not unwrapped with CO_TRY, which would return on an error and skip
    // the shutdown below.
    Result<void> outcome = co_await run_with_tool_server(ground, *client, session, connection, options.max_rounds);
    co_await client->shut_down();
    co_return outcome;
}

BuiltinAgentTurn builtin_agent_turn(BuiltinTurnOptions options) {
    return [options](Json prompt_request, std::shared_ptr<BuiltinSession> session,
                     std::shared_ptr<AcpAgentConnection> connection) {
        // The coroutine takes its arguments by value, so its task owns them after this lambda has
        // returned. `options` is copied for each turn, which lets the same function start many.
        return run_builtin_agent_turn(std::move(prompt_request), std::move(session), std::move(connection), options);
    };
}

}  // namespace vantrel::builtin_agent
