/*
 * Takes one user request through three stages: checks that register nothing, the registration of
 * the turn as the project's active one, and the registered part that prompts an agent and
 * publishes how it ended. CheckedTurn carries the findings of the checks into the prompt, while a
 * single AgentRun gathers the session id, the reply and any failures across history replay,
 * session start and prompt. The agent process belongs to the turn while it works and goes back
 * under its key only if it is still usable. The turn lock is held from before the agent is taken
 * until after it is returned or stopped.
 */
#include "agent/agent_turn.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <utility>

#include "agent/acp_update_description.h"
#include "agent/agent_event.h"
#include "agent/agent_kind.h"
#include "agent/agent_prompt.h"
#include "agent/agent_registries.h"
#include "agent/agent_run_lookup.h"
#include "agent/agent_session_start.h"
#include "agent/agent_session_take.h"
#include "agent/job_sync_ticker.h"
#include "agent/stream_job_sync.h"
#include "base/analytics.h"
#include "base/frontend_events.h"
#include "base/json_fields.h"
#include "base/unicode.h"
#include "base/write_file.h"
#include "graphics/graphic_context.h"
#include "skills/selected_skill.h"
#include "skills/skill_reading.h"
#include "store/agent_workspace.h"
#include "store/project_document.h"
#include "store/project_instructions.h"
#include "store/project_workspace_dirs.h"

namespace vantrel::agent {

namespace {

constexpr std::size_t kMaxTurnPromptBytes = 48'000;

// What the checks before registration found.
struct CheckedTurn {
    // Also part of the running agent's key, so every alias reaches the same process.
    std::string agent_id;  // aliases replaced
    std::optional<Json> graphic_context;
    std::string selected_skill;
    // The answer to a request id that already finished.
    std::optional<Json> finished;
};

// The stored run is looked up last, so even a repeated request id must first pass the context,
// skill and prompt checks. A stored run counts as an answer only when its status is "complete";
// with another status the id is refused, because running it again could repeat work the agent
// already did.
Result<CheckedTurn> check_turn_request(const ProposalRequest& request) {
    const Json document = TRY(store::read_project_document(request.id));
    CheckedTurn checked;
    if (request.graphic_context)
        checked.graphic_context = TRY(graphics::parse_graphic_context(request.id, document, *request.graphic_context));
    checked.agent_id = is_builtin_agent_id(request.agent) ? "viz" : request.agent;
    checked.selected_skill = TRY(skills::inject_selected_skill(request.skill_id, checked.agent_id, request.id));
    // The size is that of the untrimmed prompt in bytes: 48,000 passes and 48,001 is refused. A
    // Chinese character takes three bytes in UTF-8, so 16,000 of them fill the limit.
    if (request.prompt.size() > kMaxTurnPromptBytes || trim_white_space(request.prompt).empty())
        return Error("消息为空或过长");
    const std::optional<Json> stored = TRY(find_agent_run(request.id, request.request_id));
    if (stored) {
        if (!string_member_equals(*stored, "status", "complete"))
            return Error("该 requestId 已执行或中断；请恢复状态，需要新一轮时使用新的 requestId");
        Json finished = Json::object();
        finished["kind"] = "message";
        finished["summary"] = member_or_null(*stored, "text");
        finished["alreadyCompleted"] = true;
        checked.finished = std::move(finished);
    }
    return checked;
}

// A registered turn ends through finish_agent_turn on every way out, also
// when the command that runs it is dropped (Ctrl-C on the command line).
class TurnRegistration {
public:
    // Does not register by itself: it takes over a turn that begin_agent_turn has already
    // accepted.
    explicit TurnRegistration(std::string project_id) : project_id_(std::move(project_id)) {}
    // A copy would end the same turn a second time when it is destroyed.
    TurnRegistration(const TurnRegistration&) = delete;
    TurnRegistration& operator=(const TurnRegistration&) = delete;
    ~TurnRegistration() { finish_agent_turn(project_id_); }

private:
    std::string project_id_;
};

// The agent workspace with "active-request-id", which tags the jobs and
// cloud requests the agent's tools start.
Result<void> write_active_request(const std::string& project_id, const std::string& request_id) {
    TRY(store::ensure_project_workspace_dirs(project_id));
    const std::filesystem::path workspace = TRY(store::agent_workspace_dir(project_id));
    std::error_code error;
    // A directory that already exists is no error here, so later turns of the project pass
    // through. The error_code form reports a failure as a value instead of throwing.
    std::filesystem::create_directories(workspace, error);
    if (error) return Error::from_errno(error.value());
    return write_file(workspace / "active-request-id", request_id);
}

AgentRun turn_run(const ProposalRequest& request) {
    AgentRun run;
    run.project_id = request.id;
    run.request_id = request.request_id;
    return run;
}

// An agent whose output ended, was unreadable or never started is not
// used again; nor one whose connection a half-written message broke.
bool agent_unusable(const Result<Json>& outcome, const RunningAgent& agent) {
    // Tested before the outcome, because the connection can be broken even when the answer itself
    // was received.
    if (agent.connection_broken) return true;
    if (outcome.ok()) return false;
    const std::string& text = outcome.error().message();
    // The failure is recognised by its wording, so these phrases must stay in step with the
    // messages of the connection code. If one were reworded there, a dead process would be put
    // back for the next turn.
    for (const char* fatal : {"提前退出", "不是合法 JSON", "启动 ACP 失败"})
        if (text.find(fatal) != std::string::npos) return true;
    return false;
}

// Payloads are built outside the coroutines: GCC 12 mishandles initializer
// lists there.
Json prompt_payload(const std::string& prompt) { return Json{{"prompt", prompt}}; }
Json project_changed_payload(const std::string& project_id) { return Json{{"projectId", project_id}}; }
Json stop_reason_payload(const Json& stop_reason) { return Json{{"stopReason", stop_reason}}; }

Json turn_prompt_params(const std::string& session_id, const std::string& text) {
    Json params = Json::object();
    params["sessionId"] = session_id;
    params["prompt"] = Json::array({Json{{"type", "text"}, {"text", text}}});
    return params;
}

// Presents the skill as a tool call that has already completed, so the conversation shows it
// beside the agent's own tools and the end of the run does not mark it interrupted. The id derives
// from the request: "r1" gives "selected-skill-r1", one entry per request. A skill without a name
// gets an empty one.
Json selected_skill_payload(const std::string& request_id, const Json& skill) {
    const std::string* name = json_string_member(skill, "name");
    const std::string skill_name = name ? *name : std::string();
    const std::string id = "selected-skill-" + request_id;
    const std::string title = "使用技能：" + skill_name;
    const Json content = Json::array({Json{{"type", "text"}, {"text", "本轮使用 " + skill_name}}});
    Json tool = Json::object();
    tool["toolCallId"] = id;
    tool["title"] = title;
    tool["status"] = "completed";
    tool["content"] = content;
    Json payload = Json::object();
    payload["toolCallId"] = id;
    payload["toolTitle"] = title;
    payload["toolStatus"] = "completed";
    payload["content"] = content;
    payload["tool"] = std::move(tool);
    return payload;
}

// The failures an agent reports inside its prompt answer.
Result<void> reported_failure(const Json& answer, const AgentRun& run) {
    // The order decides which failure the user sees: a cancellation first, then the diagnostic in
    // the answer, then the failure noted on the run while it worked.
    if (string_member_equals(answer, "stopReason", "cancelled")) return Error("已停止 Agent");
    const Json& diagnostic =
        member_or_null(member_or_null(member_or_null(member_or_null(answer, "_meta"), "jetbrains"), "air"),
                       "sessionFailure");
    const std::string* title = json_string_member(diagnostic, "title");
    // A diagnostic of another severity, or one without a title, does not fail the turn by itself.
    if (string_member_equals(diagnostic, "severity", "error") && title) return Error(*title);
    if (run.session_failure) return Error(*run.session_failure);
    return {};
}

// Stored as complete, a request that lost events would keep a fragment of
// the reply the user was given: it ends as a failure that says so.
Result<void> all_events_stored(const AgentRun& run) {
    if (run.unstored_event) return Error("本轮回复未能完整保存：" + *run.unstored_event);
    return {};
}

// Without any reply text the stop reason stands in, written as JSON: "end_turn" appears with its
// quotation marks, and a missing reason as null.
std::string turn_summary(const AgentRun& run, const Json& stop_reason) {
    if (!run.reply.empty()) return run.reply;
    return "Agent 已结束本轮处理（" + to_compact_json(stop_reason) + "），项目已刷新。";
}

Json message_result(std::string summary) {
    Json result = Json::object();
    result["kind"] = "message";
    result["summary"] = std::move(summary);
    return result;
}

Task<void> publish_turn_failure(AgentRun& run, const CancelReceiver& cancel, const Error& error) {
    // The stage comes from the cancel signal and not from the error, since a cancelled turn can
    // surface as some other failure, such as an ended process.
    std::string stage = cancel.raised() ? "cancelled" : "error";
    std::string message = error.message();
    co_await emit_agent_event(run, std::move(stage), std::move(message), Json::object());
}

// A session/load made while no turn ran kept the agent's replay of the
// earlier conversation; it becomes this turn's history events.
Task<void> replay_queued_updates(RunningAgent& agent, AgentRun& run) {
    if (agent.replay_queue.empty()) co_return;
    std::deque<Json> queued;
    // The queue is emptied before the first suspension. The loop then walks a local deque, which
    // stays valid if something is added to the agent's queue while an event is being published.
    queued.swap(agent.replay_queue);
    run.replaying = true;
    for (Json& update : queued) co_await describe_acp_update(run, std::move(update));
    run.replaying = false;
}

// Holds references only. Both objects live in the frame of run_agent_turn, which waits until the
// prompt is over.
struct TurnInputs {
    const ProposalRequest& request;
    const CheckedTurn& checked;
};

// The instructions, the prompt, its answer judged.
Task<Result<Json>> prompt_agent(RunningAgent& agent, AgentRun& run, TurnInputs inputs, CancelReceiver cancel,
                                AcpTimings timings) {
    const ProposalRequest& request = inputs.request;
    auto synced = co_await run_blocking([&request] { return store::sync_project_instructions(request.id); });
    const std::string fingerprint = CO_TRY(std::move(synced));

    AgentPromptParts parts;
    parts.agent_id = inputs.checked.agent_id;
    // Both fingerprints are passed so that the composed prompt can depend on whether the agent has
    // already been told the current instructions.
    parts.told_fingerprint = agent.instructions_fingerprint;
    parts.current_fingerprint = fingerprint;
    parts.selected_skill = inputs.checked.selected_skill;
    parts.new_session = agent.new_session;
    parts.history = request.history;
    parts.graphic_context = inputs.checked.graphic_context;
    parts.prompt = request.prompt;
    const std::string text = compose_agent_prompt(parts);
    // Cleared once the text is composed, whatever becomes of the prompt: the next turn with this
    // agent no longer counts as its first.
    agent.new_session = false;
    // Read and announced before the prompt is sent, so the skill's entry precedes the agent's
    // output. If reading fails, the turn ends with nothing sent.
    if (request.skill_id) {
        const std::string& agent_id = inputs.checked.agent_id;
        auto reading = co_await run_blocking(
            [&] { return skills::read_skill(*request.skill_id, std::nullopt, agent_id, request.id); });
        const Json skill = CO_TRY(std::move(reading));
        Json payload = selected_skill_payload(request.request_id, skill);
        co_await emit_agent_event(run, "running", "已加载所选 Skill", std::move(payload));
    }

    Json params = turn_prompt_params(agent.session_id, text);
    auto answered = co_await acp_request(agent, "session/prompt", std::move(params), run, cancel, timings);
    const Json answer = CO_TRY(std::move(answered));
    // A request that succeeded as a call can still carry a failure in its answer.
    CO_TRY(reported_failure(answer, run));
    // Updated only after an answer without a reported failure. After a failed prompt the old
    // fingerprint stays, and the next turn still sees changed instructions as untold.
    agent.instructions_fingerprint = fingerprint;
    // Checked before the "complete" event, so that a run already known to have lost events is not
    // announced as complete.
    CO_TRY(all_events_stored(run));
    const Json stop_reason = member_or_null(answer, "stopReason");
    // Stop reasons other than "end_turn" still give a successful result and differ only in this
    // message; "cancelled" has already become an error above.
    std::string message =
        string_member_equals(answer, "stopReason", "end_turn") ? "本轮完成，项目已刷新" : "本轮已停止，请查看停止原因";
    Json payload = stop_reason_payload(stop_reason);
    co_await emit_agent_event(run, "complete", std::move(message), std::move(payload));
    // The end itself may have found no room.
    CO_TRY(all_events_stored(run));
    co_return message_result(turn_summary(run, stop_reason));
}

// Everything after registration. Its locals are released in the order of
// a turn's end also when the turn is abandoned: the agent first, then the
// lock, the ticker and the feature tracker (recording "failed").
Task<Result<Json>> run_registered_turn(const ProposalRequest& request, const CheckedTurn& checked,
                                       CancelReceiver cancel, AcpTimings timings) {
    FeatureUsage usage = track_feature_started("assistant");
    auto prepared = co_await run_blocking([&request] { return write_active_request(request.id, request.request_id); });
    CO_TRY(std::move(prepared));
    std::optional<JobSyncTicker> ticker;
    // Runs while the turn waits for its lock and while the agent works, so job changes reach the
    // conversation before the turn ends.
    ticker.emplace(request.id);
    AgentRun run = turn_run(request);

    // Lock and process are kept per project and agent, so two agents of one project do not share
    // either.
    const std::string key = running_agent_key(request.id, checked.agent_id);
    std::shared_ptr<AsyncMutex> lock = project_turn_lock(key);
    AsyncLockGuard acquired = co_await acquire_project_turn_lock(std::move(lock));
    // The optional lets the lock be released at a chosen point below, while its destructor still
    // covers an abandoned turn.
    std::optional<AsyncLockGuard> held(std::move(acquired));

    std::unique_ptr<RunningAgent> agent = take_live_running_agent(key);
    if (agent) {
        run.session_id = agent->session_id;
        co_await replay_queued_updates(*agent, run);
        Json payload = prompt_payload(request.prompt);
        co_await emit_agent_event(run, "ready", "正在继续项目对话", std::move(payload));
    } else {
        AgentSessionRequest start{request.id, checked.agent_id, request.request_id, request.prompt};
        auto started = co_await start_agent_session(std::move(start), run, cancel, timings);
        if (!started.ok()) {
            // Rewrapped in the turn's own result type, which both the tracker and the caller take.
            const Result<Json> failed(std::move(started).error());
            co_await publish_turn_failure(run, cancel, failed.error());
            track_feature_outcome(usage, failed);
            held.reset();
            ticker.reset();
            co_return failed;
        }
        agent = std::move(*started);
    }

    Result<Json> outcome = co_await prompt_agent(*agent, run, TurnInputs{request, checked}, cancel, timings);

    // Keeps an unusable agent alive until the final events are out; it is then stopped before the
    // lock is released, so a waiting turn cannot start its successor beside it.
    std::unique_ptr<RunningAgent> dropping;
    if (agent_unusable(outcome, *agent)) {
        dropping = std::move(agent);
    } else {
        // An agent the registry still held under this key is destroyed at the end of this block,
        // with the lock still held.
        const std::unique_ptr<RunningAgent> replaced = insert_running_agent(key, std::move(agent));
    }
    // The ticker stops before the last synchronisation, so the two do not overlap. That last pass
    // picks up job changes since the final tick, and its own failure does not alter the turn's
    // outcome.
    co_await ticker->stop();
    co_await run_blocking([&request] { (void)sync_project_jobs_to_stream(request.id); });
    // Sent after failures too, because the agent may have changed the project before it failed.
    emit_frontend_event("project-changed", project_changed_payload(request.id));
    if (!outcome.ok()) co_await publish_turn_failure(run, cancel, outcome.error());
    track_feature_outcome(usage, outcome);
    dropping.reset();
    held.reset();
    co_return outcome;
}

}  // namespace

Task<Result<Json>> run_agent_turn(ProposalRequest request, AcpTimings timings) {
    auto checking = co_await run_blocking([&request] { return check_turn_request(request); });
    const CheckedTurn checked = CO_TRY(std::move(checking));
    // Returned before registration, so repeating a finished request neither needs the project's
    // turn nor disturbs one in progress.
    if (checked.finished) co_return *checked.finished;

    CancelSignal cancel = make_cancel_signal(runtime_context().get_executor());
    // The sender goes to the registry, where others can raise it, and the receiver stays with this
    // turn.
    CO_TRY(begin_agent_turn(request.id, ActiveTurn{request.request_id, std::move(cancel.sender)}));
    // Created only after registration succeeded. Made earlier, its destructor would end the other
    // turn that caused the refusal.
    const TurnRegistration registration(request.id);
    co_return co_await run_registered_turn(request, checked, cancel.receiver, timings);
}

}  // namespace vantrel::agent
