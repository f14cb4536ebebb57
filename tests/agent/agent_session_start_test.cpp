/*
 * Starts an agent process over ACP and brings it to a ready session, checked against a scripted
 * fake agent that logs its starts and the requests it received. A test plays a scenario, starts
 * the agent and compares that log, the saved session file and the published stages. The saved file
 * links one start to the next: it decides whether a session is loaded or created and which choices
 * are sent again. The last test covers the shared registries of turns, permissions and kept
 * agents. Tests that start twice remove the log in between where they count requests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "agent/agent_registries.h"
#include "agent/agent_session_start.h"
#include "agent/pending_permissions.h"
#include "base/executable_path.h"
#include "base/hash.h"
#include "base/oneshot_channel.h"
#include "builtin_agent/hosted_agent_identity.h"
#include "online/cloud_credentials.h"
#include "tools/dispatch_tool.h"
#include "store/agent_workspace.h"
#include "tests/support/agent/agent_runs.h"
#include "tests/support/agent/fake_acp_agent.h"
#include "tests/support/built_programs.h"
#include "tests/support/child_processes.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/poll_until.h"
#include "tests/support/scoped_env.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::agent {
namespace {

using namespace std::chrono_literals;

// Holds what outlives a single start: the fake agent, the project, the event sink and one cancel
// signal. A second start() in the same test therefore finds the session file that the first one
// wrote.
class AgentSessionStart : public ::testing::Test {
protected:
    // Must come before the start it is meant for. A later call sets the scenario for the starts
    // that follow.
    void play(const Json& scenario) { fake.play(scenario); }

    Result<std::unique_ptr<RunningAgent>> start(const char* agent_id = "claude") {
        run = testing::test_agent_run(project.id);
        // The test run comes with a session id. It is cleared so that the id seen after the start
        // can only have come from the agent.
        run.session_id.clear();
        AgentSessionRequest request{project.id, agent_id, "r1", std::string("hi")};
        // `run` is a member filled in by the start, so a test can read it after the call even when
        // the returned agent has been dropped.
        return block_on(start_agent_session(std::move(request), run, signal.receiver));
    }

    // Fits only starts with the id "claude", as the file name carries the agent's kind.
    std::filesystem::path session_file() const { return MUST(store::agent_workspace_dir(project.id)) / "claude-session.json"; }

    std::vector<std::string> stages() const {
        std::vector<std::string> seen;
        for (const Json& event : sink.payloads("agent-event")) seen.push_back(event["stage"]);
        return seen;
    }

    testing::FakeClaudeHome fake;
    // Refers into `fake`, as does log_path below, so `fake` has to be declared above both.
    testing::TempHome& home = fake.home;
    const std::filesystem::path& log_path = fake.log_path;
    testing::TestProject project = testing::write_test_project(Json::array());
    testing::FrontendEventLog sink;
    AgentRun run = testing::test_agent_run(project.id);
    CancelSignal signal = make_cancel_signal(runtime_context().get_executor());
};

TEST_F(AgentSessionStart, AFirstStartInitializesOpensASessionAndRecordsIt) {
    play(Json::object());
    auto agent = MUST(start());
    const testing::FakeAcpLog log = testing::read_fake_acp_log(log_path);
    // Two requests and no more: with nothing saved there is no load, and with no options offered
    // there is nothing to set.
    ASSERT_EQ(log.received.size(), 2u);
    EXPECT_EQ(log.received[0],
              R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":1,"clientCapabilities":)"
              R"({"_meta":{"jetbrains":{"air":{"version":1,"capabilities":["sessionFailure"]}}}},)"
              R"("clientInfo":{"name":"vantrel","version":"0.10.15"}}})");
    // The agent is told to start this same executable as its MCP server, so the expected command
    // is the path of the test program.
    const std::string executable = MUST(read_current_executable_path()).string();
    // The server's name uses the first 8 characters of the project id. The whole entry is compared
    // as text, so the order of its members and of the variables counts.
    const Json entry = {{"name", "vantrel_project_" + project.id.substr(0, 8)},
                        {"command", executable},
                        {"args", {"mcp", "--project", project.id}},
                        {"env", Json::array({{{"name", "VANTREL_HOME"}, {"value", home.data_dir().string()}},
                                             {{"name", "VANTREL_AGENT_REQUEST_ID"}, {"value", "r1"}},
                                             {{"name", "VANTREL_AGENT_KIND"}, {"value", "claude"}}})}};
    const Json created = {{"jsonrpc", "2.0"}, {"id", 2}, {"method", "session/new"},
                          {"params", {{"cwd", project.folder.string()}, {"mcpServers", {entry}}}}};
    EXPECT_EQ(log.received[1], to_compact_json(created));
    ASSERT_EQ(log.starts.size(), 1u);
    EXPECT_EQ(log.starts[0]["cwd"], project.folder.string());
    EXPECT_EQ(log.starts[0]["env"]["VANTREL_PROJECT"], project.id);
    EXPECT_EQ(log.starts[0]["env"]["VANTREL_AGENT_REQUEST_ID"], "r1");
    EXPECT_EQ(log.starts[0]["env"]["VANTREL_AGENT_KIND"], "claude");
    // Parsing and printing again removes differences in white space but still checks the order of
    // the members.
    EXPECT_EQ(to_compact_json(MUST(parse_json(testing::read_text(session_file())))),
              R"({"sessionId":"fake-session","identity":{"runtime":"claude","mcpVersion":2},"selectedConfig":{}})");
    EXPECT_EQ(stages(), (std::vector<std::string>{"starting", "ready"}));
    EXPECT_EQ(sink.payloads("agent-event")[0]["message"], "正在连接 ACP Agent");
    EXPECT_TRUE(agent->new_session);
    EXPECT_EQ(run.session_id, "fake-session");
}

TEST_F(AgentSessionStart, ASecondStartResumesTheSavedSessionWhenTheAgentCan) {
    const Json initialize = Json::array({{{"result", {{"protocolVersion", 1}, {"agentCapabilities", {{"loadSession", true}}}}}}});
    play(Json{{"initialize", initialize}, {"sessionId", "kept"}});
    // Only the file with the session id "kept" is needed from this start, so the returned agent is
    // not held.
    MUST(start());
    const Json replayed = {{"sessionUpdate", "agent_message_chunk"}, {"content", {{"type", "text"}, {"text", "earlier"}}}};
    play(Json{{"initialize", initialize}, {"session/load", Json::array({{{"update", replayed}}})}});
    // The log would otherwise still hold the session/new of the first start, and the check that
    // none was sent would fail.
    std::filesystem::remove(log_path);
    sink.clear();
    auto agent = MUST(start());
    const auto loads = testing::read_fake_acp_log(log_path).with_method("session/load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["params"]["sessionId"], "kept");
    EXPECT_TRUE(testing::read_fake_acp_log(log_path).with_method("session/new").empty());
    // "history" comes from the update the fake sends while loading: earlier messages are replayed
    // between "reconnecting" and "ready" and are not taken for a new reply.
    EXPECT_EQ(stages(), (std::vector<std::string>{"starting", "reconnecting", "history", "ready"}));
    EXPECT_FALSE(agent->new_session);
}

TEST_F(AgentSessionStart, AFailedResumeOpensANewSession) {
    const Json initialize = Json::array({{{"result", {{"protocolVersion", 1}, {"agentCapabilities", {{"loadSession", true}}}}}}});
    play(Json{{"initialize", initialize}, {"sessionId", "old"}});
    MUST(start());
    // The agent says it can load sessions but answers the load with an error. The start must then
    // go on to session/new, which gives the id "new".
    play(Json{{"initialize", initialize},
              {"session/load", Json::array({{{"error", {{"code", -32002}, {"message", "unknown session"}}}}})},
              {"sessionId", "new"}});
    sink.clear();
    MUST(start());
    const auto events = sink.payloads("agent-event");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1]["message"], "正在恢复项目对话");
    EXPECT_EQ(events[2]["message"], "原会话无法恢复，正在创建新会话");
    // Tells the front end to drop the history shown so far, since the new session does not know
    // it.
    EXPECT_EQ(events[2]["resetHistory"], true);
    // The new id replaces the old one in the file, so the next start will not try the lost session
    // again.
    EXPECT_EQ(MUST(parse_json(testing::read_text(session_file())))["sessionId"], "new");
}

TEST_F(AgentSessionStart, FailuresStopTheAgentOrStartNothing) {
    // Only the integer 1 is accepted. 2 is another version, 1.0 is a floating-point number and "1"
    // is text.
    for (const Json& version : {Json(2), Json(1.0), Json("1")}) {
        SCOPED_TRACE(to_compact_json(version));
        std::filesystem::remove(log_path);
        play(Json{{"initialize", Json::array({{{"result", {{"protocolVersion", version}}}}})}});
        const auto refused = start();
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().message(), "不支持的 ACP 协议版本");
        // Taken from the fake's own log, since a refused start returns no agent to ask for its
        // pid.
        const pid_t pid = testing::read_fake_acp_log(log_path).starts.at(0)["pid"].get<pid_t>();
        // The process ends a little after the error is returned, so the check polls instead of
        // looking once.
        EXPECT_TRUE(testing::poll_until([&] { return !testing::process_running(pid); }));
    }
    // Removed so that the last check means something: a log found there could only have come from
    // a process started for "viz".
    std::filesystem::remove(log_path);
    const auto builtin = start("viz");
    ASSERT_FALSE(builtin.ok());
    EXPECT_EQ(builtin.error().message(), "请先登录 Vantrel 账户");
    EXPECT_FALSE(std::filesystem::exists(log_path));
}

// The answer to initialize that makes a load possible: protocol version 1 and the loadSession
// capability. Without the capability a saved session could not be resumed.
Json loading_initialize() {
    return Json::array({{{"result", {{"protocolVersion", 1}, {"agentCapabilities", {{"loadSession", true}}}}}}});
}

TEST_F(AgentSessionStart, ASavedSessionIsReusedOnlyUnderTheSameIdentity) {
    // `saved` is written as the session file before the start. `loads` tells whether its session
    // must be resumed, and `selected_after` is the selectedConfig expected in the file afterwards.
    struct Case {
        const char* name;
        Json saved;
        bool loads;
        const char* selected_after;
    };
    const Json choice = {{"mode", "plan"}};
    // Members of the identity may stand in another order, but a different value, even 2.0 for 2,
    // makes it another identity, which drops the session and the choices. A missing session id
    // under the right identity drops only the session: a new one is opened and the choices stay.
    const std::vector<Case> cases = {
        {"members in another order",
         {{"sessionId", "saved"}, {"identity", {{"mcpVersion", 2}, {"runtime", "claude"}}}, {"selectedConfig", choice}},
         true, R"({"mode":"plan"})"},
        {"an older wiring",
         {{"sessionId", "saved"}, {"identity", {{"runtime", "claude"}, {"mcpVersion", 1}}}, {"selectedConfig", choice}},
         false, "{}"},
        {"a fractional version",
         {{"sessionId", "saved"}, {"identity", {{"runtime", "claude"}, {"mcpVersion", 2.0}}}, {"selectedConfig", choice}},
         false, "{}"},
        {"no session id", {{"identity", {{"runtime", "claude"}, {"mcpVersion", 2}}}, {"selectedConfig", choice}}, false,
         R"({"mode":"plan"})"},
    };
    play(Json{{"initialize", loading_initialize()}, {"sessionId", "fresh"}});
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(log_path);
        // In the first row no start has made the workspace folder yet.
        std::filesystem::create_directories(session_file().parent_path());
        testing::write_text(session_file(), to_compact_json(row.saved));
        MUST(start());
        const testing::FakeAcpLog log = testing::read_fake_acp_log(log_path);
        EXPECT_EQ(log.with_method("session/load").size(), row.loads ? 1u : 0u);
        // Exactly one of the two requests is sent, so a resumed session must not also open a new
        // one.
        EXPECT_EQ(log.with_method("session/new").size(), row.loads ? 0u : 1u);
        const Json stored = MUST(parse_json(testing::read_text(session_file())));
        EXPECT_EQ(stored["sessionId"], row.loads ? "saved" : "fresh");
        EXPECT_EQ(to_compact_json(stored["selectedConfig"]), row.selected_after);
        // The file is written back with the current identity in its usual order, whatever form the
        // saved one had.
        EXPECT_EQ(to_compact_json(stored["identity"]), R"({"runtime":"claude","mcpVersion":2})");
    }
}

TEST_F(AgentSessionStart, SavedChoicesAreRestoredModelFirstAndTheModelIsRefreshed) {
    // `fast` has no category and holds a boolean, while the saved choice is text. The model stands
    // third, so sending it first cannot follow from the order offered.
    const Json options = Json::array({{{"id", "effort"}, {"category", "thought_level"}, {"currentValue", "low"}},
                                      {{"id", "mode"}, {"category", "mode"}, {"currentValue", "ask"}},
                                      {{"id", "model"}, {"category", "model"}, {"currentValue", "a"}},
                                      {{"id", "fast"}, {"currentValue", true}}});
    // Five choices lead to three requests. "mode" already has the value "ask" and "gone" is not
    // offered, so neither is sent; "on" differs from true and is sent as text.
    const Json saved = {{"effort", "high"}, {"mode", "ask"}, {"gone", "x"}, {"fast", "on"}, {"model", "b"}};
    std::filesystem::create_directories(session_file().parent_path());
    // Saved without a session id: the choices must come back in a new session too.
    testing::write_text(session_file(), to_compact_json(Json{{"identity", {{"runtime", "claude"}, {"mcpVersion", 2}}},
                                                             {"selectedConfig", saved}}));
    play(Json{{"configOptions", options}});
    auto agent = MUST(start());
    // Reads the log afresh at each call and lists the requests as id=value in the order received.
    // The log grows over several starts, so it is removed before the last one.
    const auto options_sent = [&] {
        std::vector<std::string> sent;
        for (const Json& request : testing::read_fake_acp_log(log_path).with_method("session/set_config_option"))
            sent.push_back(request["params"]["configId"].get<std::string>() + "=" +
                           to_compact_json(request["params"]["value"]));
        return sent;
    };
    // Nothing is refreshed: a "thought_level" option is offered.
    EXPECT_EQ(options_sent(), (std::vector<std::string>{"model=\"b\"", "effort=\"high\"", "fast=\"on\""}));
    // The choices stay as saved, including "gone". One that is not offered now is kept for a later
    // start that may offer it.
    EXPECT_EQ(to_compact_json(MUST(parse_json(testing::read_text(session_file())))["selectedConfig"]), to_compact_json(saved));

    play(Json{{"configOptions", options},
              {"session/set_config_option", Json::array({{{"error", {{"code", -32602}, {"message", "bad"}}}}})}});
    // The fake now refuses to set an option. The model goes first, so it is the one named in the
    // error, and the strict start fails as a whole.
    const auto refused = start();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "恢复 Agent 配置 model 失败");

    // A start that may pass over a refusal goes on with the other choices
    // and keeps the refused one saved.
    play(Json{{"configOptions", options}, {"refuseValues", {"b"}}});
    std::filesystem::remove(log_path);
    run = testing::test_agent_run(project.id);
    // Built by hand because start() does not ask for pass_over. With it, a refused choice no
    // longer ends the start.
    AgentSessionRequest lenient{project.id, "claude", "r2", std::nullopt, RefusedRestore::pass_over};
    MUST(block_on(start_agent_session(std::move(lenient), run, signal.receiver)));
    // Although "b" was refused, the two choices after it were still sent.
    EXPECT_EQ(options_sent(), (std::vector<std::string>{"model=\"b\"", "effort=\"high\"", "fast=\"on\""}));
    EXPECT_EQ(to_compact_json(MUST(parse_json(testing::read_text(session_file())))["selectedConfig"]), to_compact_json(saved));
}

TEST_F(AgentSessionStart, TheRefreshResendsOnlyTheFirstModelAndMayBeRefused) {
    // Two options of the category "model" and none of "thought_level", with nothing saved. This is
    // the case in which the model's current value is sent again.
    const Json options = Json::array({{{"id", "m1"}, {"category", "model"}, {"currentValue", "a"}},
                                      {{"id", "m2"}, {"category", "model"}, {"currentValue", "b"}}});
    play(Json{{"configOptions", options},
              {"session/set_config_option", Json::array({{{"error", {{"code", -32602}, {"message", "no"}}}}})}});
    // The refusal does not fail the start: this value is the agent's own current one, not a choice
    // the user saved.
    MUST(start());
    const auto sent = testing::read_fake_acp_log(log_path).with_method("session/set_config_option");
    // Only m1, the first model option, is sent, and with the value "a" it already had.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(to_compact_json(sent[0]["params"]), R"({"sessionId":"fake-session","configId":"m1","value":"a"})");
}

TEST_F(AgentSessionStart, ACancelDuringTheLoadEndsTheStart) {
    play(Json{{"initialize", loading_initialize()}, {"sessionId", "kept"}});
    // Leaves a saved session behind, so that the next start takes the load path that is to be
    // cancelled.
    MUST(start());
    std::filesystem::remove(log_path);
    // The load would take 20 seconds and the fake gives no answer to a cancel, so the start has to
    // end without the agent's help.
    play(Json{{"initialize", loading_initialize()}, {"session/load", Json::array({{{"sleepMs", 20000}}})}, {"onCancel", "silent"}});
    run = testing::test_agent_run(project.id);
    AgentSessionRequest request{project.id, "claude", "r1", std::nullopt};
    AcpTimings timings;
    timings.cancel_drain = std::chrono::milliseconds(200);
    // Runs beside the test so the cancel can be sent while the load is waiting. `run` and `signal`
    // are fixture members and outlive the task, which handle.wait() joins below.
    auto handle = spawn_task(start_agent_session(std::move(request), run, signal.receiver, timings));
    // Waits until the agent has the load request. An earlier cancel would hit another step and
    // leave the load untested.
    ASSERT_TRUE(testing::poll_until([&] { return !testing::read_fake_acp_log(log_path).with_method("session/load").empty(); }));
    signal.sender.send();
    const auto outcome = handle.wait();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), kAgentStoppedMessage);
    const testing::FakeAcpLog log = testing::read_fake_acp_log(log_path);
    // A cancelled load must not be taken for a failed one, which would go on to open a new
    // session.
    EXPECT_TRUE(log.with_method("session/new").empty());
    const pid_t pid = log.starts.at(0)["pid"].get<pid_t>();
    EXPECT_TRUE(testing::poll_until([&] { return !testing::process_running(pid); }));
}

TEST_F(AgentSessionStart, TheBuiltInIdentityCarriesOnlyTheTokensDigest) {
    EXPECT_EQ(builtin_agent::build_builtin_agent_identity()["account"], "");
    testing::ScopedEnv token("VANTREL_CLOUD_TOKEN", "secret-token");
    const Json identity = builtin_agent::build_builtin_agent_identity();
    EXPECT_EQ(identity["account"], sha256_hex("secret-token"));
    // Searches the whole printed identity, so the token must not turn up in another member either.
    EXPECT_EQ(to_compact_json(identity).find("secret-token"), std::string::npos);
    EXPECT_EQ(identity["runtime"], "viz");
    EXPECT_EQ(identity["schema"], 2);
}

TEST_F(AgentSessionStart, TheRegistriesTrackTurnsAndStopAProjectsAgents) {
    EXPECT_EQ(to_compact_json(agent_status(project.id)), R"({"running":false})");
    // The sender moves into the registry here, so from now on only the registry can raise the
    // signal; `signal.receiver` stays with the test to watch it.
    MUST(begin_agent_turn(project.id, ActiveTurn{"r1", std::move(signal.sender)}));
    EXPECT_EQ(to_compact_json(agent_status(project.id)), R"({"running":true,"requestId":"r1"})");
    EXPECT_TRUE(any_agent_turn_running());
    CancelSignal other = make_cancel_signal(runtime_context().get_executor());
    // A project has one turn at a time. The second is refused and the first stays registered, as
    // cancel_agent still reaches its signal below.
    EXPECT_EQ(begin_agent_turn(project.id, ActiveTurn{"r2", std::move(other.sender)}).error().message(),
              "此项目已有 Agent 正在运行");
    cancel_agent(project.id);
    // A project without a turn is passed over without an error.
    cancel_agent("no-such-project");
    EXPECT_TRUE(signal.receiver.raised());

    const auto workspace = MUST(store::agent_workspace_dir(project.id));
    std::filesystem::create_directories(workspace);
    // Set up by hand, like the pending permission below, so that finish_agent_turn has both to
    // clear: the marker file and the open question.
    testing::write_text(workspace / "active-request-id", "r1");
    auto [answer, waiting] = make_oneshot_channel<std::optional<std::string>>();
    insert_pending_permission("token-1", PendingPermission{project.id, {"allow"}, std::move(answer)});
    finish_agent_turn(project.id);
    EXPECT_EQ(to_compact_json(agent_status(project.id)), R"({"running":false})");
    EXPECT_FALSE(std::filesystem::exists(workspace / "active-request-id"));
    // The permission ended with its turn, so a late answer is told so instead of being accepted.
    EXPECT_EQ(respond_permission("token-1", "allow").error().message(), "授权请求已经结束");

    play(Json::object());
    std::vector<pid_t> pids;
    // Two agents belong to this project and the third to another one, so the deletion can be seen
    // to stop the first two and spare the last.
    for (const char* key : {"claude", "codex", "other"}) {
        RunningAgent kept = testing::start_fake_acp_agent(Json::object(), log_path);
        // Read before the agent is moved into the registry, because `kept` can no longer be asked
        // afterwards.
        pids.push_back(*kept.child.pid());
        const std::string owner = std::string(key) == "other" ? "another-project" : project.id;
        keep_running_agent(running_agent_key(owner, key), std::make_unique<RunningAgent>(std::move(kept)));
    }
    // Deleting the project through the tools stops its agents, not another project's.
    register_agent_services();
    // register_agent_services has to run first: it ties the deletion of a project to the stopping
    // of its agents.
    MUST(block_on(tools::dispatch_tool(Json{{"projectId", project.id}, {"expectedRevision", 1u}}, "delete_project",
                                       std::nullopt)));
    EXPECT_TRUE(testing::poll_until([&] { return !testing::process_running(pids[0]) && !testing::process_running(pids[1]); }));
    EXPECT_TRUE(testing::process_running(pids[2]));
    // Taking an agent removes it from the registry and hands it to the caller. The other project's
    // entry is still there, while this project's entry below is already gone.
    EXPECT_NE(take_running_agent(running_agent_key("another-project", "other")), nullptr);
    EXPECT_EQ(take_running_agent(running_agent_key(project.id, "claude")), nullptr);
    EXPECT_TRUE(new_agent_run_state(project.id).quiet);
    // Two states for the same project get different request ids, so runs can be told apart.
    EXPECT_NE(new_agent_run_state(project.id).request_id, new_agent_run_state(project.id).request_id);
}

}  // namespace
}  // namespace vantrel::agent
