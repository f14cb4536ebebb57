/*
 * Starts an agent process and brings it to the point where it can take a prompt. The steps run in
 * a fixed order: resolve the command, prepare folders, spawn, initialize, resume or create a
 * session, restore saved options, write the session file and refresh the model option. Later steps
 * rely on what earlier ones left in the RunningAgent, mainly its session id and option list. A
 * unique_ptr owns the agent throughout, so a step that fails also drops it.
 */
#include "agent/agent_session_start.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "agent/acp_response.h"
#include "agent/agent_event.h"
#include "agent/agent_launch.h"
#include "agent/agent_node_runtime.h"
#include "base/child_command.h"
#include "base/executable_path.h"
#include "base/files.h"
#include "base/json_fields.h"
#include "builtin_agent/hosted_agent_identity.h"
#include "store/agent_workspace.h"
#include "store/data_directory.h"
#include "store/project_instructions.h"
#include "store/project_workspace_dirs.h"

namespace vantrel::agent {

namespace {

// Part of the identity compared for every agent but "viz". Changing it makes their saved sessions
// stop matching, so the next start creates new ones.
constexpr int kMcpVersion = 2;

struct SessionPlaces {
    std::filesystem::path project_folder;
    std::filesystem::path workspace;
};

Result<SessionPlaces> prepare_session_places(const std::string& project_id) {
    TRY(store::sync_project_instructions(project_id));
    SessionPlaces places;
    places.project_folder = TRY(store::ensure_project_workspace_dirs(project_id));
    places.workspace = TRY(store::agent_workspace_dir(project_id));
    // create_directories accepts a folder that already exists, so repeated starts pass; the
    // error_code form reports a failure as a value instead of throwing.
    for (const auto& folder : {places.workspace, places.project_folder}) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return Error::from_errno(error.value());
    }
    return places;
}

Json session_identity(const std::string& agent_id) {
    if (agent_id == "viz") return builtin_agent::build_builtin_agent_identity();
    return Json{{"runtime", agent_id}, {"mcpVersion", kMcpVersion}};
}

// The saved session file when it was made with `identity`; null otherwise
// (missing, unreadable, not JSON, another identity).
Json read_matching_session(const std::filesystem::path& file, const Json& identity) {
    auto bytes = read_file_bytes(file);
    if (!bytes.ok()) return nullptr;
    auto saved = parse_json(*bytes);
    // A different identity discards the whole file: the saved option choices are lost along with
    // the session id.
    if (!saved.ok() || !json_values_equal(member_or_null(*saved, "identity"), identity)) return nullptr;
    return std::move(*saved);
}

Json initialize_params() {
    Json air = {{"version", 1}, {"capabilities", Json::array({"sessionFailure"})}};
    Json params = Json::object();
    params["protocolVersion"] = 1;
    params["clientCapabilities"] = Json{{"_meta", {{"jetbrains", {{"air", air}}}}}};
    params["clientInfo"] = Json{{"name", "vantrel"}, {"version", VANTREL_VERSION}};
    return params;
}

// Serves both session/load and session/new. When an agent is given, its session_id must already be
// set; null leaves the id out, since a new session has none yet.
Json session_params(const RunningAgent* agent, const SessionPlaces& places, const Json& entry) {
    Json params = Json::object();
    if (agent) params["sessionId"] = agent->session_id;
    params["cwd"] = places.project_folder.string();
    params["mcpServers"] = Json::array({entry});
    return params;
}

// A missing or wrongly typed list becomes an empty array, so callers can iterate without checking.
Json options_of(const Json& answer) {
    const Json* options = json_member(answer, "configOptions");
    return options && options->is_array() ? *options : Json::array();
}

// The result points into options, so it must not be used after that list is replaced.
const Json* find_option(const Json& options, const std::string& id) {
    if (!options.is_array()) return nullptr;
    for (const Json& option : options)
        if (string_member_equals(option, "id", id)) return &option;
    return nullptr;
}

// "model" first, then "thought_level", then everything else.
int restore_rank(const Json& options, const std::string& id) {
    const Json* option = find_option(options, id);
    if (!option) return 2;
    if (string_member_equals(*option, "category", "model")) return 0;
    if (string_member_equals(*option, "category", "thought_level")) return 1;
    return 2;
}

Json set_option_params(const RunningAgent& agent, const std::string& id, const std::string& value) {
    Json params = Json::object();
    params["sessionId"] = agent.session_id;
    params["configId"] = id;
    params["value"] = value;
    return params;
}

// The user's saved choices that differ from what the agent reports.
// A refusal the start may pass over is the agent's own error answer; a
// time-out, an exit or a broken connection still ends the start.
Task<Result<void>> restore_selected_config(RunningAgent& agent, const Json& selected, RefusedRestore refused,
                                           AgentRun& run, const CancelReceiver& cancel, const AcpTimings& timings) {
    // Saved values that are not strings are left out.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [id, value] : selected.items())
        if (value.is_string()) pairs.emplace_back(id, value.get<std::string>());
    // Order matters because each answer may replace the option list that the following choices are
    // checked against. Ranks come from the list as it is before the first change. Saved ids
    // "effort", "model" and "x" with the categories thought_level, model and none rank 1, 0 and 2,
    // so "model" is sent first, then "effort", then "x". Equal ranks keep their saved order.
    std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
        return restore_rank(agent.config_options, a.first) < restore_rank(agent.config_options, b.first);
    });
    for (const auto& [id, value] : pairs) {
        // Looked up again in each round, since the previous answer may have replaced the list. A
        // saved choice the agent does not offer now is skipped without an error.
        const Json* option = find_option(agent.config_options, id);
        if (!option) continue;
        const Json& current = member_or_null(*option, "currentValue");
        if (current.is_string() && current.get<std::string>() == value) continue;
        Json params = set_option_params(agent, id, value);
        auto answer = co_await acp_request(agent, "session/set_config_option", std::move(params), run, cancel, timings);
        if (!answer.ok()) {
            if (refused == RefusedRestore::pass_over && is_acp_error_answer(answer.error())) continue;
            co_return std::move(answer).error().wrap("恢复 Agent 配置 " + id + " 失败");
        }
        // An answer without an option array leaves the previous list in force.
        if (const Json* options = json_member(*answer, "configOptions"); options && options->is_array())
            agent.config_options = *options;
    }
    co_return Result<void>();
}

Json session_file_content(const RunningAgent& agent, const Json& identity, const Json& selected) {
    Json content = Json::object();
    content["sessionId"] = agent.session_id;
    content["identity"] = identity;
    content["selectedConfig"] = selected;
    return content;
}

// Built outside the coroutines: GCC 12 mishandles initializer lists there.
Json reset_history_payload() { return Json{{"resetHistory", true}}; }
Json starting_payload(const std::optional<std::string>& prompt) {
    return Json{{"prompt", prompt ? Json(*prompt) : Json(nullptr)}};
}

}  // namespace

Json project_mcp_server_entry(const std::string& project_id, const std::string& request_id,
                              const std::string& agent_id, const std::string& executable) {
    Json env = Json::array();
    env.push_back(Json{{"name", "VANTREL_HOME"}, {"value", store::resolve_data_directory().string()}});
    env.push_back(Json{{"name", "VANTREL_AGENT_REQUEST_ID"}, {"value", request_id}});
    env.push_back(Json{{"name", "VANTREL_AGENT_KIND"}, {"value", agent_id}});
    Json entry = Json::object();
    // Only the first eight characters go into the name: "0123456789ab" gives
    // "vantrel_project_01234567". A shorter id is used whole, and the full id still goes into the
    // arguments.
    entry["name"] = "vantrel_project_" + project_id.substr(0, 8);
    entry["command"] = executable;
    entry["args"] = Json::array({"mcp", "--project", project_id});
    entry["env"] = std::move(env);
    return entry;
}

Task<Result<std::unique_ptr<RunningAgent>>> start_agent_session(AgentSessionRequest request, AgentRun& run,
                                                                CancelReceiver cancel, AcpTimings timings) {
    // Refers into request, which the coroutine owns by value, so it stays valid across the waits
    // below. run is only borrowed and must outlive the task.
    const std::string& agent_id = request.agent_id;
    Json starting = starting_payload(request.prompt);
    std::string starting_message = agent_id == "viz" ? "正在启动 Agent" : "正在连接 ACP Agent";
    co_await emit_agent_event(run, "starting", std::move(starting_message), std::move(starting));

    // The blocking steps capture locals by reference, which works because each is awaited before
    // the coroutine goes on.
    auto launched = co_await run_blocking([&] { return resolve_agent_launch(agent_id); });
    const AgentLaunch launch = CO_TRY(std::move(launched));
    auto prepared = co_await run_blocking([&] { return prepare_session_places(request.project_id); });
    const SessionPlaces places = CO_TRY(std::move(prepared));
    ProcessSpec spec;
    spec.program = launch.program;
    add_child_args(spec, launch.args);
    // The agent process gets the request id and kind here; its MCP server gets them separately,
    // through the env list of its entry.
    spec.environment.emplace_back("VANTREL_PROJECT", request.project_id);
    spec.environment.emplace_back("VANTREL_AGENT_REQUEST_ID", request.request_id);
    spec.environment.emplace_back("VANTREL_AGENT_KIND", agent_id);
    spec.working_directory = places.project_folder;
    spec.stdin_mode = StreamMode::pipe;
    spec.new_process_group = true;
    spec.die_with_parent = true;
    if (agent_id == "viz") {
        // The endpoint itself is not used here. Resolving it early makes the start fail before a
        // process is spawned when there is none.
        auto endpoint = co_await run_blocking([] { return builtin_agent::resolve_hosted_agent_endpoint(); });
        CO_TRY(std::move(endpoint));
    }
    // Has to come before the spawn, because it changes the environment in spec.
    auto node_ready = co_await prepare_agent_node_runtime(agent_id, spec);
    CO_TRY(std::move(node_ready));
    auto child = ChildProcess::spawn(runtime_context().get_executor(), spec);
    if (!child.ok()) co_return std::move(child).error().wrap("启动 ACP 失败");
    auto agent = std::make_unique<RunningAgent>(std::move(*child));

    auto initialize_answer = co_await acp_request(*agent, "initialize", initialize_params(), run, cancel, timings);
    const Json initialized = CO_TRY(std::move(initialize_answer));
    const Json& version = member_or_null(initialized, "protocolVersion");
    // Exactly the integer 1 is accepted; a missing version, the string "1" or a 2 ends the start.
    if (!version.is_number_integer() || version != 1) co_return Error("不支持的 ACP 协议版本");

    const std::string executable = CO_TRY(read_current_executable_path()).string();
    const Json entry = project_mcp_server_entry(request.project_id, request.request_id, agent_id, executable);
    // The same value is compared with the saved file now and written back at the end, so the next
    // start compares like with like.
    const Json identity = co_await run_blocking([&] { return session_identity(agent_id); });
    // Having the agent id in the name keeps one file per agent: "codex" uses codex-session.json,
    // and starting another agent in the project does not overwrite it.
    const std::filesystem::path session_file = places.workspace / (agent_id + "-session.json");
    const Json kept = co_await run_blocking([&] { return read_matching_session(session_file, identity); });
    const Json* saved_selection = json_member(kept, "selectedConfig");
    const Json selected = saved_selection && saved_selection->is_object() ? *saved_selection : Json::object();

    bool resumed = false;
    const std::string* saved_session = json_string_member(kept, "sessionId");
    // Resuming needs both the agent's announced support for loading and a saved id; without
    // either, the start goes straight to session/new.
    if (is_true_member(member_or_null(initialized, "agentCapabilities"), "loadSession") && saved_session) {
        agent->session_id = *saved_session;
        run.session_id = *saved_session;
        // Set before the request, so that updates arriving during the load count as replayed
        // history, and cleared as soon as the answer is in.
        run.replaying = true;
        co_await emit_agent_event(run, "reconnecting", "正在恢复项目对话", Json::object());
        Json params = session_params(agent.get(), places, entry);
        auto loaded = co_await acp_request(*agent, "session/load", std::move(params), run, cancel, timings);
        run.replaying = false;
        if (loaded.ok()) {
            if (const Json* options = json_member(*loaded, "configOptions"); options && options->is_array())
                agent->config_options = *options;
            resumed = true;
        } else {
            // A cancel ends the start here. Any other failure of the load falls back to a new
            // session on the same process.
            if (cancel.woken()) co_return std::move(loaded).error();
            // The old id, options and queued replay must not leak into the session created next.
            agent->session_id.clear();
            agent->config_options = Json::array();
            agent->replay_queue.clear();
            Json reset = reset_history_payload();
            co_await emit_agent_event(run, "reconnecting", "原会话无法恢复，正在创建新会话", std::move(reset));
        }
    }
    run.replaying = false;
    if (!resumed) {
        Json params = session_params(nullptr, places, entry);
        auto new_answer = co_await acp_request(*agent, "session/new", std::move(params), run, cancel, timings);
        const Json created = CO_TRY(std::move(new_answer));
        // Copied into the agent, because the answer holding the field ends with this block.
        agent->session_id = std::string(CO_TRY(require_string_field(created, "sessionId")));
        agent->config_options = options_of(created);
        // A resumed session does not set this. The prompt composer's flag of the same name decides
        // whether earlier conversation is sent along.
        agent->new_session = true;
    }

    auto restored = co_await restore_selected_config(*agent, selected, request.refused_restore, run, cancel, timings);
    CO_TRY(std::move(restored));
    // selected is written back as it was read, so a choice that was refused or not offered is
    // tried again at the next start. Because the file is written only after the restore, a start
    // that failed earlier leaves the previous file as it was.
    const Json content = session_file_content(*agent, identity, selected);
    auto written = co_await run_blocking([&] { return write_json_atomically(session_file, content); });
    CO_TRY(std::move(written));
    // A failure in this refresh does not end the start; the agent keeps the options it had.
    co_await send_set_config_option(*agent, run, timings);
    run.session_id = agent->session_id;
    co_await emit_agent_event(run, "ready", "对话已连接，正在处理请求", Json::object());
    co_return std::move(agent);
}

// Sends the model's current value back unchanged when the agent lists no thought_level option,
// then takes over the option list from the answer. It does nothing if there is no model option, or
// if that option lacks a string id or value.
Task<void> send_set_config_option(RunningAgent& agent, AgentRun& run, AcpTimings timings) {
    // Works on a copy: id and value point into it, so they stay valid even if agent.config_options
    // is replaced during the request.
    const Json options = agent.config_options.is_array() ? agent.config_options : Json::array();
    for (const Json& option : options)
        if (string_member_equals(option, "category", "thought_level")) co_return;
    const auto model = std::find_if(options.begin(), options.end(),
                                    [](const Json& option) { return string_member_equals(option, "category", "model"); });
    if (model == options.end()) co_return;
    const std::string* id = json_string_member(*model, "id");
    const std::string* value = json_string_member(*model, "currentValue");
    if (!id || !value) co_return;
    // Never set, but kept open until the refresh ends: a closed signal
    // would read as a cancel.
    CancelSignal never = make_cancel_signal(runtime_context().get_executor());
    Json params = set_option_params(agent, *id, *value);
    auto answer = co_await acp_request(agent, "session/set_config_option", std::move(params), run, never.receiver, timings);
    if (!answer.ok()) co_return;
    if (const Json* updated = json_member(*answer, "configOptions"); updated && updated->is_array())
        agent.config_options = *updated;
}

}  // namespace vantrel::agent
