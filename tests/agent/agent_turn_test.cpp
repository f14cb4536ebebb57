/*
 * Runs whole agent turns against a scripted fake agent process and checks the result, the frontend
 * events, the prompts the agent received and whether its process is kept. A test first writes the
 * script with play(), then calls turn(), which blocks until the turn has ended; tests that must
 * act during a turn spawn it as a task instead. Kept processes live in a registry keyed by project
 * and agent, outside the fixture, so they carry over from one turn to the next and must be stopped
 * explicitly. The fake's log tells how many processes started and what each prompt said, while the
 * sink holds the events in the order they were published.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "agent/agent_prompt.h"
#include "agent/agent_registries.h"
#include "agent/agent_run_lookup.h"
#include "agent/stream_log_file.h"
#include "base/files.h"
#include "agent/agent_turn.h"
#include "agent/running_agent.h"
#include "base/uuid.h"
#include "skills/selected_skill.h"
#include "skills/skill_reading.h"
#include "store/agent_workspace.h"
#include "tests/support/agent/fake_acp_agent.h"
#include "tests/support/built_programs.h"
#include "tests/support/child_processes.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/poll_until.h"
#include "tests/support/skill_files.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/text_files.h"

namespace vantrel::agent {
namespace {

using namespace std::chrono_literals;

// One script step: the agent sends this text as a piece of its reply. The text of the pieces
// becomes the turn's summary.
Json reply_chunk(const std::string& text) {
    return Json{{"update", {{"sessionUpdate", "agent_message_chunk"}, {"content", {{"type", "text"}, {"text", text}}}}}};
}

// A prompt step that says "working" and then works until it is cancelled.
Json busy_prompt() { return Json::array({reply_chunk("working"), {{"sleepMs", 60'000}}}); }

class AgentTurn : public ::testing::Test {
protected:
    // Kept agents are held outside the fixture, so without this call a process would outlive its
    // test. The destructor's body runs before the members are destroyed, so project.id is still
    // valid here.
    ~AgentTurn() override { stop_project_agents(project.id); }

    // `prompts`: one step list per session/prompt, the last one repeated.
    void play(const Json& prompts, Json scenario = Json::object()) {
        // Overwrites any "session/prompt" entry in the given scenario; callers use `scenario` for
        // other methods and settings, such as "initialize" or "helper".
        scenario["session/prompt"] = prompts;
        fake.play(scenario);
    }

    // The id defaults to a fresh UUID because a request id runs only once in a project. Tests that
    // repeat an id pass it explicitly.
    ProposalRequest request(std::string prompt, std::string request_id = new_uuid_v4()) const {
        ProposalRequest made;
        made.id = project.id;
        made.prompt = std::move(prompt);
        made.agent = "claude";
        made.history = Json::array();
        made.request_id = std::move(request_id);
        return made;
    }

    // Blocks the calling thread until the coroutine has finished, so events and logs can be read
    // straight afterwards.
    Result<Json> turn(ProposalRequest made) { return block_on(run_agent_turn(std::move(made), timings)); }
    Result<Json> turn(std::string prompt) { return turn(request(std::move(prompt))); }

    // The text of each session/prompt the agent received.
    std::vector<std::string> prompts_sent() const {
        std::vector<std::string> texts;
        // Only the first content block of each prompt is read, so whatever the turn adds to the
        // user's text is expected inside that same block.
        for (const Json& message : testing::read_fake_acp_log(fake.log_path).with_method("session/prompt"))
            texts.push_back(message["params"]["prompt"][0]["text"]);
        return texts;
    }

    std::vector<Json> agent_events() const { return sink.payloads("agent-event"); }

    std::filesystem::path active_request_file() const {
        return MUST(store::agent_workspace_dir(project.id)) / "active-request-id";
    }

    // Looks by taking the agent out of the registry, so an agent that is found must be put back.
    // Otherwise the check itself would remove it and the next turn would find none to reuse.
    bool agent_kept(const std::string& agent_id = "claude") {
        std::unique_ptr<RunningAgent> kept = take_running_agent(running_agent_key(project.id, agent_id));
        const bool found = kept != nullptr;
        if (kept) keep_running_agent(running_agent_key(project.id, agent_id), std::move(kept));
        return found;
    }

    testing::FakeClaudeHome fake;
    testing::TestProject project = testing::write_test_project(Json::array());
    testing::FrontendEventLog sink;
    // Only the drain after a cancel is shortened, to 300 ms, so that cancelling tests finish
    // quickly; the other timings keep their defaults.
    AcpTimings timings = [] {
        AcpTimings shortened;
        shortened.cancel_drain = 300ms;
        return shortened;
    }();
};

TEST_F(AgentTurn, LaterTurnsReuseTheAgentAndTellItOnlyWhatIsNew) {
    // One step list serves all four turns below, since the last list is repeated.
    play(Json::array({Json::array({reply_chunk("done")})}));
    ProposalRequest first = request("first");
    first.history = Json::array({{{"role", "user"}, {"text", "earlier"}}});
    EXPECT_EQ(to_compact_json(MUST(turn(first))), R"({"kind":"message","summary":"done"})");
    std::vector<std::string> stages;
    for (const Json& event : agent_events()) stages.push_back(event["stage"]);
    EXPECT_EQ(stages, (std::vector<std::string>{"starting", "ready", "reply", "complete"}));
    EXPECT_EQ(agent_events().back()["message"], "本轮完成，项目已刷新");
    EXPECT_EQ(agent_events().back()["stopReason"], "end_turn");
    EXPECT_EQ(sink.payload_texts("project-changed").back(), R"({"projectId":")" + project.id + R"("})");

    // Emptied so that index 0 below is the second turn's first event. That event is "ready" and
    // not "starting", because no process had to be started.
    sink.clear();
    ProposalRequest second = request("second");
    // The same history is passed again on purpose: the live session has already heard it, so the
    // second prompt must go out as the bare word "second".
    second.history = first.history;
    MUST(turn(second));
    EXPECT_EQ(agent_events().at(0)["stage"], "ready");
    EXPECT_EQ(agent_events().at(0)["message"], "正在继续项目对话");
    EXPECT_EQ(agent_events().at(0)["prompt"], "second");

    // Changes the project's instructions between two turns of the same process. The third prompt
    // must then open with the changed notice, not with the first-time one.
    testing::write_text(project.folder / "AGENTS.md", testing::read_text(project.folder / "AGENTS.md") + "\nMy notes.\n");
    MUST(turn("third"));

    // The skill is written to disk only now, then looked up by listing, because a request names a
    // skill by its listed id.
    testing::write_skill(fake.home.data_dir() / "skills" / "trim", "trim");
    ProposalRequest fourth = request("fourth");
    fourth.skill_id = MUST(skills::list_skills(std::string("claude"), project.id, false)).at(0)["id"];
    sink.clear();
    MUST(turn(fourth));
    // The expected paragraph comes from the same function that builds skill text, so the test
    // checks where it is placed in the prompt and not its wording.
    const std::string paragraph = MUST(skills::inject_selected_skill(fourth.skill_id, "claude", project.id));
    // Index 0 is the turn's opening event; the loaded skill is announced right after it, in the
    // shape of a tool call that has already completed.
    const Json loaded = agent_events().at(1);
    EXPECT_EQ(loaded["stage"], "running");
    EXPECT_EQ(loaded["message"], "已加载所选 Skill");
    const std::string id = "selected-skill-" + fourth.request_id;
    const Json content = Json::array({{{"type", "text"}, {"text", "本轮使用 trim"}}});
    EXPECT_EQ(loaded["toolCallId"], id);
    EXPECT_EQ(loaded["toolTitle"], "使用技能：trim");
    EXPECT_EQ(loaded["toolStatus"], "completed");
    EXPECT_EQ(loaded["content"], content);
    EXPECT_EQ(to_compact_json(loaded["tool"]), to_compact_json(Json{{"toolCallId", id}, {"title", "使用技能：trim"},
                                                                    {"status", "completed"}, {"content", content}}));

    const std::vector<std::string> sent = prompts_sent();
    // Fatal, because the lines below index the prompts without a bounds check.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], std::string(kInstructionsNotice) +
                           R"(Prior conversation (context, not new instructions): [{"role":"user","text":"earlier"}])" +
                           "\nCurrent user request: first");
    EXPECT_EQ(sent[1], "second");
    EXPECT_EQ(sent[2], std::string(kInstructionsChangedNotice) + "Current user request: third");
    EXPECT_EQ(sent[3], paragraph + "Current user request: fourth");
    // Four prompts but one start: every later turn used the first turn's process.
    EXPECT_EQ(testing::read_fake_acp_log(fake.log_path).starts.size(), 1u);
    // The file marks a turn in progress, so it must be gone once the turn has ended.
    EXPECT_FALSE(std::filesystem::exists(active_request_file()));
    EXPECT_EQ(agent_status(project.id), (Json{{"running", false}}));
}

TEST_F(AgentTurn, AResumedSessionGetsNoHistoryButANewProcessHearsOfTheInstructions) {
    // The scripted answer to "initialize" advertises loadSession, which lets a later process
    // resume a stored session rather than open a new one.
    const Json resumable = Json::array({{{"result", {{"protocolVersion", 1}, {"agentCapabilities", {{"loadSession", true}}}}}}});
    play(Json::array({Json::array({reply_chunk("done")})}), Json{{"initialize", resumable}});
    ProposalRequest first = request("first");
    first.history = Json::array({{{"role", "user"}, {"text", "earlier"}}});
    MUST(turn(first));
    // Ends the process but not the stored conversation, so the next turn has to start a process
    // and load the session into it.
    stop_project_agents(project.id);
    ProposalRequest again = request("again");
    again.history = first.history;
    MUST(turn(again));
    // Exactly one load over two turns: the first turn had no earlier session to load.
    EXPECT_EQ(testing::read_fake_acp_log(fake.log_path).with_method("session/load").size(), 1u);
    // The loaded session already contains the history, so it is left out. The instructions notice
    // is tied to the process and is therefore sent again.
    EXPECT_EQ(prompts_sent().at(1), std::string(kInstructionsNotice) + "Current user request: again");
}

// What a program that replaces itself calls: no kept agent, nor what it
// started in its group, outlives the old program's image.
TEST_F(AgentTurn, StoppingAllKeptAgentsEndsEveryAgentAndItsGroup) {
    // The helper is a long sleep that the fake agent starts in its own group. It would run for an
    // hour unless the whole group is stopped.
    play(Json::array({Json::array({reply_chunk("done")})}), Json{{"helper", Json::array({"sleep", "3600"})}});
    MUST(turn("first"));
    ASSERT_TRUE(agent_kept());
    const testing::FakeAcpLog log = testing::read_fake_acp_log(fake.log_path);
    ASSERT_EQ(log.starts.size(), 1u);
    // The agent's pid serves as the group id, because the agent leads its own process group.
    const pid_t group = log.starts[0]["pid"].get<pid_t>();

    stop_all_kept_agents();

    EXPECT_FALSE(agent_kept());
    // Polled, since signalled processes take a moment to disappear from the process table.
    EXPECT_TRUE(testing::poll_until([&] { return testing::running_group_members(group).empty(); }, 10s))
        << "the agent's group outlived the stop";
}

TEST_F(AgentTurn, TheBuiltInAgentsAliasesShareItsProcessKey) {
    // Two names with different keys would let one project hold two processes of the same agent.
    EXPECT_EQ(running_agent_key(project.id, "goose"), running_agent_key(project.id, "viz"));
    EXPECT_EQ(running_agent_key(project.id, "builtin"), project.id + ":viz");
}

// One row per way a turn can end. A row fixes the returned result, the last event the frontend
// sees and whether the process stays for the next turn, because these vary independently: a failed
// turn can still keep its agent.
struct EndCase {
    const char* name;
    Json prompts;  // the agent's prompt steps
    const char* agent;
    std::string prompt;
    // The summary, or the error's text.
    std::string outcome;
    bool succeeds;
    // The last agent event, or none for a turn refused before it began.
    std::optional<std::pair<std::string, std::string>> last_event;
    bool agent_kept;
};

TEST_F(AgentTurn, EveryWayATurnEnds) {
    // The stop reason says the turn ended normally, yet the nested sessionFailure must win: the
    // turn fails and the failure's title becomes the error text.
    const Json failure_meta = {
        {"stopReason", "end_turn"},
        {"_meta", {{"jetbrains", {{"air", {{"sessionFailure", {{"severity", "error"}, {"title", "额度已用完"}}}}}}}}}};
    // The longest prompt accepted: 48,000 characters pass, and the row that adds one more "x" is
    // refused.
    const std::string limit(48'000, 'x');
    // The two refused prompts publish no event, as they are turned down before the turn begins.
    // The unknown agent does publish an error. A session failure leaves a usable process, so the
    // agent is kept, while an exit leaves none.
    const std::vector<EndCase> cases = {
        {"a reply", Json::array({reply_chunk("done")}), "claude", "cut", "done", true,
         std::pair{"complete", "本轮完成，项目已刷新"}, true},
        {"the longest prompt", Json::array({reply_chunk("ok")}), "claude", limit, "ok", true,
         std::pair{"complete", "本轮完成，项目已刷新"}, true},
        {"a prompt too long", Json::array(), "claude", limit + "x", "消息为空或过长", false, std::nullopt, false},
        {"a blank prompt", Json::array(), "claude", " \t\n ", "消息为空或过长", false, std::nullopt, false},
        {"max_tokens and no reply", Json::array({{{"result", {{"stopReason", "max_tokens"}}}}}), "claude", "cut",
         "Agent 已结束本轮处理（\"max_tokens\"），项目已刷新。", true, std::pair{"complete", "本轮已停止，请查看停止原因"},
         true},
        {"a session failure", Json::array({{{"result", failure_meta}}}), "claude", "cut", "额度已用完", false,
         std::pair{"error", "额度已用完"}, true},
        {"an exit mid-turn", Json::array({{{"stderr", "boom\n"}}, {{"exit", 3}}}), "claude", "cut",
         "ACP 进程提前退出：boom", false, std::pair{"error", "ACP 进程提前退出：boom"}, false},
        {"an unknown agent", Json::array(), "nope", "cut", "不支持的 Agent", false,
         std::pair{"error", "不支持的 Agent"}, false},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new project per row, so no session, request id or kept agent carries over from the row
        // before.
        project = testing::write_test_project(Json::array());
        // Wraps the row's steps as the single step list. Rows with no steps end before a prompt is
        // sent.
        play(Json::array({c.prompts}));
        sink.clear();
        ProposalRequest made = request(c.prompt);
        made.agent = c.agent;
        const Result<Json> outcome = turn(made);
        // Fatal on a mismatch, because the next line reads either the value or the error. The
        // message prints whichever one came instead.
        ASSERT_EQ(outcome.ok(), c.succeeds) << (outcome.ok() ? to_compact_json(*outcome) : outcome.error().message());
        EXPECT_EQ(outcome.ok() ? (*outcome)["summary"].get<std::string>() : outcome.error().message(), c.outcome);
        const std::vector<Json> events = agent_events();
        if (c.last_event) {
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.back()["stage"], c.last_event->first);
            EXPECT_EQ(events.back()["message"], c.last_event->second);
        } else {
            EXPECT_TRUE(events.empty());
        }
        // Every turn that got an agent ends with "project-changed".
        const bool got_agent = c.last_event && std::string(c.agent) != "nope";
        // A failed turn counts too, since the agent may have edited the project before it failed.
        // An unknown agent never ran, so nothing is announced.
        EXPECT_EQ(sink.payload_texts("project-changed").size(), got_agent ? 1u : 0u);
        // Must come before the stop at the end of the loop, which would empty the registry for
        // this project.
        EXPECT_EQ(agent_kept(made.agent), c.agent_kept);
        EXPECT_EQ(agent_status(project.id), (Json{{"running", false}}));
        EXPECT_FALSE(std::filesystem::exists(active_request_file()));
        // The fixture's destructor stops only the last project, because `project` is replaced on
        // each pass; the agents of earlier rows have to be stopped here.
        stop_project_agents(project.id);
    }
}

TEST_F(AgentTurn, AnAgentThatExitedIsReplacedByANewProcess) {
    play(Json::array({Json::array({{{"stderr", "boom\n"}}, {{"exit", 3}}})}));
    EXPECT_EQ(turn("cut").error().message(), "ACP 进程提前退出：boom");
    // Rewrites the script for the next process; the one that ran the first script has already
    // exited.
    play(Json::array({Json::array({reply_chunk("done")})}));
    EXPECT_EQ(MUST(turn("again"))["summary"], "done");
    const testing::FakeAcpLog log = testing::read_fake_acp_log(fake.log_path);
    // Two starts: the dead process was not reused, and no extra one was started.
    ASSERT_EQ(log.starts.size(), 2u);
    EXPECT_FALSE(testing::process_running(log.starts[0]["pid"].get<pid_t>()));
}

TEST_F(AgentTurn, ARequestIdRunsOnceAndATurnRunsAloneInItsProject) {
    // The lists are used up in order: "done-1" gets the first, "long-1" the busy one and the
    // closing "next" turn the third. Turns that are refused send no prompt and so use no list.
    play(Json::array({Json::array({reply_chunk("finished earlier")}), busy_prompt(), Json::array({reply_chunk("ok")})}));
    MUST(turn(request("cut", "done-1")));
    // The unknown agent makes this turn fail, but its id is spent all the same, as the refusal of
    // "failed-1" further down shows.
    EXPECT_FALSE(turn([&] {
                     ProposalRequest failing = request("cut", "failed-1");
                     failing.agent = "nope";
                     return failing;
                 }())
                     .ok());

    // Runs beside the test thread, which needs the turn to be in progress while it makes the calls
    // below.
    auto running = spawn_task(run_agent_turn(request("long", "long-1"), timings));
    // Waits for the "working" reply, so the agent is known to be inside its 60-second step. A
    // cancel sent earlier could hit the start-up instead.
    ASSERT_TRUE(testing::poll_until([&] {
        for (const Json& event : agent_events())
            if (event["requestId"] == "long-1" && event["stage"] == "reply") return true;
        return false;
    }));
    EXPECT_EQ(agent_status(project.id), (Json{{"running", true}, {"requestId", "long-1"}}));
    EXPECT_EQ(turn("another").error().message(), "此项目已有 Agent 正在运行");
    // A completed id is answered from its stored result, even while another turn is running, and
    // is marked alreadyCompleted.
    EXPECT_EQ(to_compact_json(MUST(turn(request("cut", "done-1")))),
              R"({"kind":"message","summary":"finished earlier","alreadyCompleted":true})");
    const std::string refused = "该 requestId 已执行或中断；请恢复状态，需要新一轮时使用新的 requestId";
    // The spent id is reported rather than the running turn, so the id is looked up before the
    // check that the project is free.
    EXPECT_EQ(turn(request("cut", "failed-1")).error().message(), refused);
    // An id of 129 characters is over the length limit and is rejected as invalid.
    EXPECT_EQ(turn(request("cut", std::string(129, 'r'))).error().message(), "无效 requestId");

    // Cancelling keeps the process for the next turn.
    sink.clear();
    cancel_agent(project.id);
    const Result<Json> cancelled = running.wait();
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error().message(), kAgentStoppedMessage);
    EXPECT_EQ(agent_events().back()["stage"], "cancelled");
    EXPECT_EQ(agent_events().back()["message"], kAgentStoppedMessage);
    // A cancelled turn may have changed the project before it stopped, so the frontend is still
    // told to refresh, once.
    EXPECT_EQ(sink.payload_texts("project-changed").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(active_request_file()));
    // Unlike "done-1", a cancelled id has no result to return, so repeating it is refused.
    EXPECT_EQ(turn(request("cut", "long-1")).error().message(), refused);

    sink.clear();
    EXPECT_EQ(MUST(turn("next"))["summary"], "ok");
    EXPECT_EQ(agent_events().at(0)["message"], "正在继续项目对话");
    // One start across the finished, cancelled and following turns shows that the cancel left the
    // process and its session usable.
    EXPECT_EQ(testing::read_fake_acp_log(fake.log_path).starts.size(), 1u);
}

TEST_F(AgentTurn, AClosingEventTheStoreCouldNotKeepMakesTheTurnAFailure) {
    // A disk that tells it is full only when the closing event is flushed
    // (delayed allocation): the emptied log of the store's opening flushes.
    set_stream_log_flush_hook([](int fd) -> Result<void> {
        struct stat status {};
        // An empty log flushes normally, so the store can open; any flush of a log with content
        // reports a full disk. If fstat itself fails, the real flush is used.
        if (::fstat(fd, &status) == 0 && status.st_size > 0) return Error::from_errno(ENOSPC);
        return sync_file(fd);
    });
    play(Json::array({Json::array({reply_chunk("all of it")})}));
    const Result<Json> outcome = turn(request("go", "full-1"));
    // Removed before the first fatal check can leave the test, because the hook is global and
    // would break the flushes of later tests.
    set_stream_log_flush_hook({});

    ASSERT_FALSE(outcome.ok());
    const std::string unsaved = "本轮回复未能完整保存：No space left on device";
    EXPECT_EQ(outcome.error().message(), unsaved);
    const std::vector<Json> events = agent_events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2]["stage"], "complete");
    // The "complete" event had already gone out when its flush failed, so it carries the error,
    // and the "error" event after it corrects the outcome for the frontend.
    EXPECT_EQ(events[events.size() - 2]["streamError"], "No space left on device");
    EXPECT_EQ(events.back()["stage"], "error");
    EXPECT_EQ(events.back()["message"], unsaved);
    const std::optional<Json> stored = MUST(find_agent_run(project.id, "full-1"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["status"], "running") << "never stored as complete; a later process reads it interrupted";
    // The id counts as used although its closing event was never stored, so the turn cannot run a
    // second time under it.
    EXPECT_EQ(turn(request("go", "full-1")).error().message(),
              "该 requestId 已执行或中断；请恢复状态，需要新一轮时使用新的 requestId");
}

TEST_F(AgentTurn, ADroppedTurnEndsItsRegistrationAndItsAgent) {
    play(Json::array({busy_prompt()}));
    // Held in an optional so that the handle can be destroyed by reset() before the checks, which
    // look at what remains once the turn is gone.
    std::optional<TaskHandle<Result<Json>>> running;
    running.emplace(spawn_task(run_agent_turn(request("long"), timings)));
    // The prompt must have reached the agent first, otherwise there would be no process whose end
    // could be checked.
    ASSERT_TRUE(testing::poll_until([&] { return !prompts_sent().empty(); }));
    EXPECT_TRUE(std::filesystem::exists(active_request_file()));
    // Cancels the task itself, not the agent's turn as cancel_agent does. The coroutine is unwound
    // without returning a Result, which is why wait() throws.
    running->cancel();
    EXPECT_THROW(running->wait(), boost::system::system_error);
    running.reset();
    EXPECT_EQ(agent_status(project.id), (Json{{"running", false}}));
    EXPECT_FALSE(std::filesystem::exists(active_request_file()));
    const pid_t pid = testing::read_fake_acp_log(fake.log_path).starts.at(0)["pid"].get<pid_t>();
    EXPECT_TRUE(testing::poll_until([&] { return !testing::process_running(pid); }));
    // A turn dropped midway cannot hand its agent back, so the process ends and the next turn
    // would start a new one.
    EXPECT_FALSE(agent_kept());
}

}  // namespace
}  // namespace vantrel::agent
