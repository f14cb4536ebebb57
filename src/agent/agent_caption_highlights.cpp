/*
 * Puts a single prompt to a freshly started agent process and returns its trimmed text.
 * ask_agent_once checks the prompt, finds the folder and the program, fills the process spec and
 * spawns the child. converse then sends the ACP requests in the order they depend on each other:
 * initialize, session/new, session/prompt and, where offered, session/delete. Whatever converse
 * returns, control comes back to ask_agent_once, which kills the process group and waits for the
 * child before passing the result on.
 */
#include "agent/agent_caption_highlights.h"

#include <csignal>
#include <filesystem>
#include <optional>

#include "agent/agent_launch.h"
#include "agent/agent_node_runtime.h"
#include "agent/running_agent.h"
#include "base/child_command.h"
#include "base/json_fields.h"
#include "base/unicode.h"
#include "store/project_workspace_dirs.h"

namespace vantrel::agent {

namespace {

constexpr std::size_t kMaxHighlightPromptBytes = 48'000;

// Built outside the coroutines: GCC 12 mishandles initializer lists there.
Json highlight_initialize_params() {
    Json params = Json::object();
    params["protocolVersion"] = 1;
    // Left empty, so no optional client ability is announced to the agent.
    params["clientCapabilities"] = Json::object();
    params["clientInfo"] = Json{{"name", "vantrel"}, {"version", VANTREL_VERSION}};
    return params;
}

Json highlight_new_session_params(const std::filesystem::path& folder) {
    Json params = Json::object();
    params["cwd"] = folder.string();
    params["mcpServers"] = Json::array();
    return params;
}

Json highlight_session_params(const std::string& session_id) {
    Json params = Json::object();
    params["sessionId"] = session_id;
    return params;
}

Json highlight_prompt_params(const std::string& session_id, const std::string& prompt) {
    Json params = highlight_session_params(session_id);
    params["prompt"] = Json::array({Json{{"type", "text"}, {"text", prompt}}});
    return params;
}

// A missing level reads as null, so the lookup needs no checks in between. Only an object counts
// as an offer: "delete": {} does, "delete": true does not.
bool offers_session_delete(const Json& initialized) {
    const Json& capabilities = member_or_null(member_or_null(initialized, "agentCapabilities"), "sessionCapabilities");
    return member_or_null(capabilities, "delete").is_object();
}

// Each CO_TRY ends the conversation with that step's error, so a request goes out only after the
// one before it succeeded. Cleaning up the process is left to the caller.
Task<Result<std::string>> converse(RunningAgent& agent, const std::filesystem::path& folder, const std::string& prompt,
                                   HighlightTimings timings) {
    HighlightExchange exchange(agent, timings);
    auto initialize_answer = co_await exchange.request("initialize", highlight_initialize_params());
    const Json initialized = CO_TRY(std::move(initialize_answer));
    const Json& version = member_or_null(initialized, "protocolVersion");
    // The type is tested first, so a missing version or the text "1" is refused just like the
    // number 2.
    if (!version.is_number_integer() || version != 1) co_return Error("不支持的 ACP 协议版本");

    auto new_answer = co_await exchange.request("session/new", highlight_new_session_params(folder));
    const Json opened = CO_TRY(std::move(new_answer));
    const std::string session_id(CO_TRY(require_string_field(opened, "sessionId")));

    auto prompt_answer = co_await exchange.request("session/prompt", highlight_prompt_params(session_id, prompt));
    const Json prompted = CO_TRY(std::move(prompt_answer));
    // Done before the stop reason and the reply are judged, so a cancelled or empty answer still
    // has its session deleted. The outcome is ignored: a failed deletion does not spoil the reply.
    // A failed prompt has already returned above.
    if (offers_session_delete(initialized))
        (void)co_await exchange.request("session/delete", highlight_session_params(session_id), timings.delete_wait);

    if (string_member_equals(prompted, "stopReason", "cancelled")) co_return Error("Agent 已停止");
    const std::string_view reply = trim_white_space(exchange.reply());
    if (reply.empty()) co_return Error("Agent 未返回内容");
    co_return std::string(reply);
}

}  // namespace

Task<Result<std::string>> ask_agent_once(std::string project_id, std::string agent_id, std::string prompt,
                                         HighlightTimings timings) {
    // The limit counts bytes, not characters: 48'000 pass, 48'001 do not. Refused before a folder
    // is prepared or a process started.
    if (trim_white_space(prompt).empty() || prompt.size() > kMaxHighlightPromptBytes) co_return Error("消息为空或过长");
    auto ensured = co_await run_blocking([&] { return store::ensure_project_workspace_dirs(project_id); });
    const std::filesystem::path folder = CO_TRY(std::move(ensured));
    auto launched = co_await run_blocking([&] { return resolve_agent_launch(agent_id); });
    const AgentLaunch launch = CO_TRY(std::move(launched));

    ProcessSpec spec;
    spec.program = launch.program;
    add_child_args(spec, launch.args);
    spec.environment.emplace_back("VANTREL_PROJECT", project_id);
    spec.environment.emplace_back("VANTREL_AGENT_KIND", agent_id);
    spec.working_directory = folder;
    spec.stdin_mode = StreamMode::pipe;
    // The agent gets a group of its own so that signal_group below reaches what it started and not
    // this program.
    spec.new_process_group = true;
    spec.die_with_parent = true;
    // Has to come before the spawn, since it works on the spec the child is started from.
    auto node_ready = co_await prepare_agent_node_runtime(agent_id, spec);
    CO_TRY(std::move(node_ready));
    auto child = ChildProcess::spawn(runtime_context().get_executor(), spec);
    if (!child.ok()) co_return std::move(child).error().wrap("启动 ACP 失败");

    RunningAgent agent(std::move(*child));
    // Kept as a Result and not unwrapped with CO_TRY: an early return here would skip the kill and
    // the wait below.
    Result<std::string> reply = co_await converse(agent, folder, prompt, timings);
    // The agent with its group (what it started, the lifeline's guard),
    // reaped here: its record's drop finds nothing to stop.
    (void)agent.child.signal_group(SIGKILL);
    (void)agent.child.kill();
    (void)co_await agent.child.wait();
    co_return reply;
}

}  // namespace vantrel::agent
