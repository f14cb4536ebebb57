/*
 * Reads and changes an agent's configuration options. Both public operations first check that the
 * project document loads and then branch: "viz" goes to the hosted options, ids outside the three
 * ACP ones are refused, and the rest go through exchange_with_agent. That function holds the turn
 * lock while it takes or starts the agent, reads its pending updates, does the refresh or the
 * change and puts the agent back. A change the agent accepted is also written to its session file
 * by save_selected_agent_config.
 */
#include "agent/agent_config_options.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "agent/agent_registries.h"
#include "agent/agent_session_start.h"
#include "agent/agent_session_take.h"
#include "agent/running_agent.h"
#include "base/cancel_signal.h"
#include "base/files.h"
#include "base/json_fields.h"
#include "online/hosted_agent_models.h"
#include "store/agent_workspace.h"
#include "store/project_document.h"

namespace vantrel::agent {

namespace {

constexpr const char* kOwnModelSettings = "此 Agent 使用独立的模型设置";

bool offers_acp_options(const std::string& agent_id) {
    return agent_id == "codex" || agent_id == "claude" || agent_id == "kimi";
}

// Only whether the read succeeds matters here; the document itself is discarded.
Task<Result<void>> check_project_loads(const std::string& project_id) {
    auto read = co_await run_blocking([&] { return store::read_project_document(project_id); });
    CO_TRY(std::move(read));
    co_return Result<void>();
}

struct ConfigChange {
    std::string config_id;
    std::string value;
};

Json config_change_params(const std::string& session_id, const ConfigChange& change) {
    Json params = Json::object();
    params["sessionId"] = session_id;
    params["configId"] = change.config_id;
    params["value"] = change.value;
    return params;
}

// The three categories count whatever the option's id is; "fast-mode" counts by its id, whatever
// its category, and only for Codex.
bool remembered_option(const std::string& agent_id, const std::string& id, const Json& option) {
    for (const char* category : {"mode", "model", "thought_level"})
        if (string_member_equals(option, "category", category)) return true;
    return agent_id == "codex" && id == "fast-mode";
}

// Maps option ids to their current values. For Codex, a "model" option with id "m" and value "x"
// plus "fast-mode" set to true give {"m": "x", "fast-mode": "on"}. Options that are not an array
// give an empty object.
Json remembered_choices(const std::string& agent_id, const Json& options) {
    Json chosen = Json::object();
    if (!options.is_array()) return chosen;
    for (const Json& option : options) {
        const std::string* id = json_string_member(option, "id");
        // An option without a non-empty text id could not be stored under a key, so it is skipped.
        if (!id || id->empty() || !remembered_option(agent_id, *id, option)) continue;
        // A current value that is neither text nor boolean, a missing one included, leaves the
        // option out.
        const Json& current = member_or_null(option, "currentValue");
        if (current.is_string()) chosen[*id] = current;
        else if (current.is_boolean()) chosen[*id] = current.get<bool>() ? "on" : "off";
    }
    return chosen;
}

// The change sent, its answer's options made the agent's and remembered.
Task<Result<Json>> change_agent_option(RunningAgent& agent, AgentRun& run, const CancelReceiver& cancel,
                                       const std::string& agent_id, const ConfigChange& change,
                                       const AcpTimings& timings) {
    Json params = config_change_params(agent.session_id, change);
    auto answered = co_await acp_request(agent, "session/set_config_option", std::move(params), run, cancel, timings);
    const Json answer = CO_TRY(std::move(answered));
    const Json* options = json_member(answer, "configOptions");
    // Checked before the assignment below, so an answer without an options array leaves the
    // agent's known options as they were.
    if (!options || !options->is_array()) co_return Error("Agent 未返回更新后的配置项");
    // Set before the file is written: when saving fails the caller gets the error, although the
    // agent already holds the new options.
    agent.config_options = *options;
    const std::string& project_id = run.project_id;
    auto saved = co_await run_blocking(
        [&] { return save_selected_agent_config(project_id, agent_id, agent.config_options); });
    CO_TRY(std::move(saved));
    co_return agent.config_options;
}

// One exchange with the project's agent under its turn lock: the kept
// agent taken (or started quietly, passing over a saved choice it refuses,
// since these operations are how that choice is changed), what it wrote
// meanwhile read, then the model refreshed (no change) or the change made.
// The agent is kept afterwards on every path but a failed read.
Task<Result<Json>> exchange_with_agent(const std::string& project_id, const std::string& agent_id,
                                       std::optional<ConfigChange> change, AcpTimings timings) {
    const std::string key = running_agent_key(project_id, agent_id);
    // Held until this coroutine ends, past keep_running_agent, so another holder of the same lock
    // cannot come in while the agent is out of its place.
    const AsyncLockGuard held = co_await acquire_project_turn_lock(project_turn_lock(key));
    AgentRun run = new_agent_run_state(project_id);
    // Never raised, but its sender lives until the end: a closed signal
    // reads as a cancel.
    const CancelSignal never = make_cancel_signal(runtime_context().get_executor());
    // The run state and the receiver are there because taking an agent and sending it requests
    // need them; no user turn stands behind them.
    auto taken = co_await take_or_start_agent_session(project_id, agent_id, run, never.receiver, timings,
                                                      RefusedRestore::pass_over);
    std::unique_ptr<RunningAgent> agent = CO_TRY(std::move(taken));
    auto drained = co_await drain_agent_updates(*agent, timings);
    if (!drained.ok()) co_return std::move(drained).error();  // the agent is dropped, its processes stopped

    // A placeholder that both branches below replace.
    Result<Json> outcome = Json::array();
    if (change) {
        // Stored and not unwrapped with CO_TRY: after a refused change the agent must still reach
        // keep_running_agent, or it would be dropped with this frame.
        outcome = co_await change_agent_option(*agent, run, never.receiver, agent_id, *change, timings);
    } else {
        // The refresh works on the agent's own state, so the options are read from the agent
        // afterwards.
        co_await send_set_config_option(*agent, run, timings);
        outcome = agent->config_options;
    }
    // Gives up ownership, so the agent must not be used after this; outcome already holds what the
    // caller needs.
    keep_running_agent(key, std::move(agent));
    co_return outcome;
}

}  // namespace

Task<Result<Json>> agent_config_options(std::string project_id, std::string agent_id, AcpTimings timings) {
    auto loads = co_await check_project_loads(project_id);
    CO_TRY(std::move(loads));
    // No setting is passed, which asks for the options without changing one.
    if (agent_id == "viz") co_return co_await online::hosted_agent_config_options(std::move(project_id), std::nullopt);
    if (!offers_acp_options(agent_id)) co_return Error(kOwnModelSettings);
    co_return co_await exchange_with_agent(project_id, agent_id, std::nullopt, timings);
}

Task<Result<Json>> set_agent_config_option(std::string project_id, std::string agent_id, std::string config_id,
                                           std::string value, AcpTimings timings) {
    auto loads = co_await check_project_loads(project_id);
    CO_TRY(std::move(loads));
    if (agent_id == "viz") {
        online::HostedAgentSetting setting{std::move(config_id), std::move(value)};
        co_return co_await online::hosted_agent_config_options(std::move(project_id), std::move(setting));
    }
    if (!offers_acp_options(agent_id)) co_return Error(kOwnModelSettings);
    // Refused before an agent is taken or started for it.
    if (config_id.empty()) co_return Error("配置项 ID 不能为空");
    ConfigChange change{std::move(config_id), std::move(value)};
    co_return co_await exchange_with_agent(project_id, agent_id, std::move(change), timings);
}

// Reads the file, replaces one member and writes it back, so the other members survive. The file
// must already exist and hold a JSON object; a failed read, parse or check returns before anything
// is written.
Result<void> save_selected_agent_config(const std::string& project_id, const std::string& agent_id, const Json& options) {
    const std::filesystem::path workspace = TRY(store::agent_workspace_dir(project_id));
    const std::filesystem::path file = workspace / (agent_id + "-session.json");
    const std::string bytes = TRY(read_file_bytes(file));
    Json content = TRY(parse_json(bytes));
    if (!content.is_object()) return Error("Agent 会话文件无效");
    // The whole map is replaced, not merged: a choice that `options` no longer contains is
    // forgotten.
    content["selectedConfig"] = remembered_choices(agent_id, options);
    return write_json_atomically(file, content);
}

}  // namespace vantrel::agent
