/*
 * Runs ACP requests against a fake agent process that follows a JSON scenario, and compares what
 * comes back with the expected text. A test starts the agent, sends one or more requests, and then
 * looks at up to three places: the result, the events shown to the frontend, and the log of lines
 * the agent received. Reading the finished log closes the agent's input and waits for its end, so
 * it comes after the last request to that agent. The tests at the end work on the agent record
 * itself: its options, its registry key, and the processes that must end with it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agent/acp_connection.h"
#include "agent/agent_registries.h"
#include "agent/agent_session_take.h"
#include "agent/pending_permissions.h"
#include "base/cancel_signal.h"
#include "base/child_exit.h"
#include "base/runtime.h"
#include "tests/support/agent/agent_runs.h"
#include "tests/support/agent/fake_acp_agent.h"
#include "tests/support/built_programs.h"
#include "tests/support/child_processes.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/poll_until.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::agent {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The session that start() writes into the agent's record. Prompts use the same id, and an update
// that names another session is expected to have no effect.
constexpr const char* kSession = "fake-session";

// Builds only the update itself. The session it belongs to is given beside it in the scenario
// step, which lets a case send the same update under a foreign id.
Json message_chunk_update(const char* text) {
    return Json{{"sessionUpdate", "agent_message_chunk"}, {"content", {{"type", "text"}, {"text", text}}}};
}

// Takes any JSON, not just an array, so that a malformed list can be sent too.
Json options_update(Json options) {
    return Json{{"sessionUpdate", "config_option_update"}, {"configOptions", std::move(options)}};
}

// The agent, run, cancel signal and event sink are shared by the helpers below, so a signal sent
// once also stops requests made later in the same test.
class AcpConnection : public ::testing::Test {
protected:
    // The fake agent with `steps` for `method` (and `more` members).
    RunningAgent& start(const char* method, Json steps, Json more = Json::object()) {
        Json scenario = std::move(more);
        // The scenario maps a method name to the steps the fake agent plays when that method
        // arrives. Starting again destroys the previous agent before the new record is stored.
        scenario[method] = std::move(steps);
        agent.emplace(testing::start_fake_acp_agent(scenario, log_path, home.root()));
        agent->session_id = kSession;
        return *agent;
    }

    // Blocks the test thread until the request has ended, so it suits tests where nobody has to
    // act in between.
    Result<Json> request(const char* method, Json params = Json::object(), AcpTimings timings = short_timings()) {
        return block_on(acp_request(*agent, method, std::move(params), run, signal.receiver, timings));
    }

    // The request runs in a task of its own while the test acts as the user.
    TaskHandle<Result<Json>> request_in_background(const char* method, Json params = Json::object(),
                                                   AcpTimings timings = short_timings()) {
        // The task works on the fixture's agent and run. Wait on the handle before reading either
        // of them, and before the test ends.
        return spawn_task(acp_request(*agent, method, std::move(params), run, signal.receiver, timings));
    }

    static AcpTimings short_timings() {
        AcpTimings timings;
        // A safety net only: a loaded machine may be slow with the 8 MiB lines.
        timings.request_deadline = 60s;
        // Tests that want a timeout or a bounded drain change their own copy of these values.
        timings.prompt_deadline = 60s;
        return timings;
    }

    // The agent ends at end of input; the log is complete once it is gone.
    testing::FakeAcpLog finished_log() {
        // The result of the wait is dropped because some scenarios make the agent exit with a code
        // such as 3. No request can follow on this agent.
        agent->child.stdin_pipe().close();
        (void)block_on(agent->child.wait());
        return testing::read_fake_acp_log(log_path);
    }

    // Keeps the order of arrival, and callers compare the whole list, so a surplus or missing
    // event fails the test as well.
    std::vector<std::string> event_messages() const {
        std::vector<std::string> messages;
        for (const Json& event : sink.payloads("agent-event")) messages.push_back(event["message"]);
        return messages;
    }

    // The token of the latest permission request the user was shown.
    std::string wait_for_permission(std::size_t count = 1) {
        // Each poll counts from the start of the event log, so count is a total and not a number
        // of new requests: the second permission of a test needs 2, since the first is still in
        // the log. If the wait runs out, the expectation fails and the token may be empty.
        std::string token;
        EXPECT_TRUE(testing::poll_until([&] {
            std::size_t seen = 0;
            for (const Json& event : sink.payloads("agent-event"))
                if (event.contains("permission")) {
                    ++seen;
                    token = event["permission"]["token"];
                }
            return seen >= count;
        }));
        return token;
    }

    // The order of these members matters: the log path is made from home and the run from project.
    // The agent is declared last and so destroyed first, while its folder still exists.
    testing::TempHome home;
    testing::TestProject project = testing::write_test_project(Json::array());
    testing::FrontendEventLog sink;
    std::filesystem::path log_path = home.root() / "fake-acp.log";
    AgentRun run = testing::test_agent_run(project.id);
    CancelSignal signal = make_cancel_signal(runtime_context().get_executor());
    std::optional<RunningAgent> agent;
};

// One row of the table below. The check runs after the agent has ended but before its record is
// dropped; an empty check is skipped.
struct ConnectionCase {
    const char* name;
    const char* method;
    Json steps;
    std::string failure;  // empty: the request succeeds
    std::function<void(RunningAgent&, AgentRun&, const testing::FakeAcpLog&)> check;
};

// Each row gets a fresh agent, and its expected failure is compared with the whole message, not a
// part of it.
TEST_F(AcpConnection, WhatTheAgentSendsDuringARequest) {
    const Json replayed_a = message_chunk_update("earlier");
    const Json replayed_b = Json{{"sessionUpdate", "user_message_chunk"}, {"content", {{"type", "text"}, {"text", "q"}}}};
    // The character takes three bytes in UTF-8, so this line has 2000 characters and 6000 bytes.
    // The expected message keeps 1500 characters, which is 4500 bytes: the cut counts characters
    // and never splits one. The 20000 x before it show that only the last line is quoted.
    std::string long_line;
    for (int i = 0; i < 2000; ++i) long_line += "长";
    const std::string noisy = std::string(20000, 'x') + "\n" + long_line + "\n";
    // The first two rows sit on both sides of the line limit: 8 * 1024 * 1024 = 8388608 passes and
    // one more is refused.
    const std::vector<ConnectionCase> cases = {
        {"a line of exactly the limit", "session/new", Json::array({{{"paddedLine", 8'388'608}}}), "", {}},
        {"a line one byte longer", "session/new", Json::array({{{"paddedLine", 8'388'609}}}), "ACP 消息过大", {}},
        {"a line that is not JSON", "session/new", Json::array({{{"raw", "hello\n"}}}), "ACP 输出不是合法 JSON", {}},
        {"an empty line", "session/new", Json::array({{{"raw", "\n"}}}), "ACP 输出不是合法 JSON", {}},
        {"an error answer", "session/new", Json::array({{{"error", {{"code", -32000}, {"message", "拒绝"}}}}}),
         R"(ACP: {"code":-32000,"message":"拒绝"})", {}},
        {"a response with its id as text", "session/new",
         Json::array({{{"result", {{"sessionId", "s"}}}, {"idAs", "string"}}}),
         "ACP session/new 超时，请检查 Agent 登录和连接",
         [](RunningAgent&, AgentRun&, const testing::FakeAcpLog& log) {
             // A text id does not match the numeric one, so the answer is passed over and the
             // request runs into its deadline. Timing out here must not send a cancel.
             EXPECT_TRUE(log.with_method("session/cancel").empty());
         }},
        {"a request for a file", "session/new",
         Json::array({{{"request", {{"method", "fs/read_text_file"}, {"params", {{"path", "/etc/hostname"}}}}},
                       {"id", 77},
                       {"wait", true}}}),
         "",
         [](RunningAgent&, AgentRun&, const testing::FakeAcpLog& log) {
             // Entry 0 is the client's own request, so its reply to the agent is entry 1. The
             // refusal carries the agent's id 77, and the session/new request still succeeds.
             EXPECT_EQ(log.received.at(1),
                       R"({"jsonrpc":"2.0","id":77,"error":{"code":-32601,"message":"Client capability not supported"}})");
         }},
        {"a permission request outside a prompt", "session/new",
         Json::array({{{"permission", Json::object()}, {"ids", {5}}, {"wait", true}}}), "",
         [this](RunningAgent&, AgentRun&, const testing::FakeAcpLog& log) {
             // Without a running prompt the client answers by itself with an error, and the user
             // is never asked.
             EXPECT_EQ(log.received.at(1),
                       R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"Permission session mismatch"}})");
             EXPECT_TRUE(sink.payloads("agent-event").empty());
         }},
        {"an update for another session", "session/prompt",
         Json::array({{{"update", options_update(Json::array({{{"id", "x"}}}))}, {"sessionId", "other"}},
                      {{"update", message_chunk_update("hi")}, {"sessionId", "other"}}}),
         "",
         [this](RunningAgent& agent, AgentRun& run, const testing::FakeAcpLog&) {
             // Neither the option list nor the reply text may take anything from the foreign
             // session.
             EXPECT_EQ(agent.config_options, Json::array());
             EXPECT_EQ(run.reply, "");
             EXPECT_TRUE(sink.payloads("agent-event").empty());
         }},
        {"a quiet load that replays", "session/load",
         Json::array({{{"update", replayed_a}},
                      {{"update", options_update(Json::array({{{"id", "mode"}}}))}},
                      {{"update", replayed_b}}}),
         "",
         [&](RunningAgent& agent, AgentRun&, const testing::FakeAcpLog&) {
             // Three updates arrive and two are queued, in their order. The option update between
             // them is applied to the record at once instead, and a quiet run shows the user
             // nothing.
             ASSERT_EQ(agent.replay_queue.size(), 2u);
             EXPECT_EQ(agent.replay_queue[0], replayed_a);
             EXPECT_EQ(agent.replay_queue[1], replayed_b);
             EXPECT_EQ(agent.config_options, Json::array({{{"id", "mode"}}}));
             EXPECT_TRUE(sink.payloads("agent-event").empty());
         }},
        {"an exit after a last word", "session/new",
         Json::array({{{"stderr", "first\nboom\n"}}, {{"exit", 3}}}), "ACP 进程提前退出：boom", {}},
        {"an exit after much on standard error", "session/new", Json::array({{{"stderr", noisy}}, {{"exit", 1}}}),
         "ACP 进程提前退出：" + long_line.substr(0, 1500 * std::string("长").size()), {}},
    };
    for (const ConnectionCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one log path, sink and run. Clearing them makes positions such as entry 1
        // count from this row's own request.
        std::filesystem::remove(log_path);
        sink.clear();
        run = testing::test_agent_run(project.id);
        // Only the session/load row is quiet; the others would show an event if one were raised.
        run.quiet = std::string(row.method) == "session/load";
        start(row.method, row.steps);
        AcpTimings timings = short_timings();
        // The row that expects a timeout is recognised by the word in its message. Without the
        // shorter deadline it would take the full 60 seconds.
        if (row.failure.find("超时") != std::string::npos) timings.request_deadline = 300ms;
        Json params = Json::object();
        if (std::string(row.method) == "session/load") params["sessionId"] = kSession;
        const Result<Json> outcome = request(row.method, params, timings);
        if (!row.failure.empty()) {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.error().message(), row.failure);
        } else {
            ASSERT_TRUE(outcome.ok()) << outcome.error().full_text();
        }
        // This ends the agent, so it has to follow the request. The record stays until the check
        // has read it.
        const testing::FakeAcpLog log = finished_log();
        if (row.check) row.check(*agent, run, log);
        agent.reset();
    }
}

// The scenario has no steps for initialize, and the fake agent still answers it.
TEST_F(AcpConnection, RequestsAreNumberedPerProcessAndTheResultIsReturned) {
    start("session/new", Json::array({{{"result", {{"sessionId", "abc"}, {"configOptions", Json::array()}}}}}));
    const Json first = MUST(request("initialize", Json{{"protocolVersion", 1}}));
    EXPECT_EQ(first["protocolVersion"], 1);
    const Json second = MUST(request("session/new", Json{{"cwd", "/"}, {"mcpServers", Json::array()}}));
    // The comparison is on text, so it also covers the order of the members.
    EXPECT_EQ(to_compact_json(second), R"({"sessionId":"abc","configOptions":[]})");
    const testing::FakeAcpLog log = finished_log();
    ASSERT_EQ(log.received.size(), 2u);
    // The ids run on from 1 to 2 across different methods. A new agent process starts again at 1.
    EXPECT_EQ(log.received[0], R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":1}})");
    EXPECT_EQ(log.received[1],
              R"({"jsonrpc":"2.0","id":2,"method":"session/new","params":{"cwd":"/","mcpServers":[]}})");
    // Both requests went to one process, started in the folder that start() passed.
    ASSERT_EQ(log.starts.size(), 1u);
    EXPECT_EQ(log.starts[0]["cwd"], home.root().string());
}

TEST_F(AcpConnection, ACancelSetWhileTheResponseWaitsStopsTheRequest) {
    start("session/prompt", Json::array());
    // The signal is set before the request begins. The prompt is still written first, as the two
    // log entries show, and only then cancelled.
    signal.sender.send();
    AcpTimings timings = short_timings();
    timings.cancel_drain = 20s;  // the drain ends at the response, long before this
    const auto began = Clock::now();
    const Result<Json> outcome = request("session/prompt", Json{{"sessionId", kSession}}, timings);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), kAgentStoppedMessage);
    // The bound lies below the 20 second drain, so passing it means the agent's response ended the
    // drain and not the timer.
    EXPECT_LT(Clock::now() - began, 10s);
    const testing::FakeAcpLog log = finished_log();
    ASSERT_EQ(log.received.size(), 2u);
    // The cancel has no id: it is a notification, and no answer to it is awaited.
    EXPECT_EQ(log.received[1], R"({"jsonrpc":"2.0","method":"session/cancel","params":{"sessionId":"fake-session"}})");
}

TEST_F(AcpConnection, ACancelAnswersTheOpenPermissionFirst) {
    start("session/prompt", Json::array({{{"permission", Json::object()}, {"ids", {"ask-1"}}, {"wait", true}}}));
    auto handle = request_in_background("session/prompt", Json{{"sessionId", kSession}});
    // The cancel must find an open permission. Sent earlier, it could stop the prompt before the
    // agent had asked.
    wait_for_permission();
    signal.sender.send();
    const Result<Json> outcome = handle.wait();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), kAgentStoppedMessage);
    const testing::FakeAcpLog log = finished_log();
    // Prompt, permission answer, cancel: with the answer at entry 1 and one cancel among three
    // entries, the cancel is the last.
    ASSERT_EQ(log.received.size(), 3u);
    EXPECT_EQ(log.received[1], R"({"jsonrpc":"2.0","id":"ask-1","result":{"outcome":{"outcome":"cancelled"}}})");
    EXPECT_EQ(log.with_method("session/cancel").size(), 1u);
    EXPECT_EQ(event_messages(), (std::vector<std::string>{"Agent 请求操作授权", "已取消授权请求"}));
}

// One request has a text id and the other a number, and each answer must return the id in the type
// it came in. The user side answers by token and never sees these ids.
TEST_F(AcpConnection, AnAnswerFromAnotherTaskReachesTheAgentUnderItsOwnId) {
    start("session/prompt", Json::array({{{"permission", Json::object()}, {"ids", {"ask-1"}}, {"wait", true}},
                                         {{"permission", Json::object()}, {"ids", {2}}, {"wait", true}}}));
    auto handle = request_in_background("session/prompt", Json{{"sessionId", kSession}});
    // The agent waits for the first answer before it asks again, so the second call waits for a
    // total of two requests.
    MUST(respond_permission(wait_for_permission(1), "allow"));
    MUST(respond_permission(wait_for_permission(2), "reject"));
    const Json result = MUST(handle.wait());
    EXPECT_EQ(result["stopReason"], "end_turn");
    const testing::FakeAcpLog log = finished_log();
    ASSERT_EQ(log.received.size(), 3u);
    EXPECT_EQ(log.received[1],
              R"({"jsonrpc":"2.0","id":"ask-1","result":{"outcome":{"outcome":"selected","optionId":"allow"}}})");
    EXPECT_EQ(log.received[2],
              R"({"jsonrpc":"2.0","id":2,"result":{"outcome":{"outcome":"selected","optionId":"reject"}}})");
    EXPECT_EQ(event_messages(),
              (std::vector<std::string>{"Agent 请求操作授权", "授权请求已处理", "Agent 请求操作授权", "授权请求已处理"}));
}

// The agent does not wait for its three questions and finishes the prompt with all of them open.
TEST_F(AcpConnection, PermissionsStillOpenAtTheResponseAreCancelledBeforeItReturns) {
    start("session/prompt", Json::array({{{"permission", Json::object()}, {"ids", {1, 2, 3}}, {"wait", false}}}));
    const Json result = MUST(request("session/prompt", Json{{"sessionId", kSession}}));
    EXPECT_EQ(result["stopReason"], "end_turn");
    // All three closing events are already there when the request returns, which is why no polling
    // is needed.
    EXPECT_EQ(event_messages(), (std::vector<std::string>{"Agent 请求操作授权", "Agent 请求操作授权", "Agent 请求操作授权",
                                                          "授权请求已结束", "授权请求已结束", "授权请求已结束"}));
    const testing::FakeAcpLog log = finished_log();
    // One prompt and three answers. The ids 1 to 3 equal the log positions because the prompt
    // takes position 0.
    ASSERT_EQ(log.received.size(), 4u);
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(log.received[id], R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                                        R"(,"result":{"outcome":{"outcome":"cancelled"}}})");
}

TEST_F(AcpConnection, TooManyOrMalformedPermissionRequestsFailTheRequest) {
    // One more than the 32 that may be open at a time. The log then holds the prompt and 32
    // answers, again 33 lines.
    Json ids = Json::array();
    for (int id = 1; id <= 33; ++id) ids.push_back(id);
    start("session/prompt", Json::array({{{"permission", Json::object()}, {"ids", ids}, {"wait", false}}}));
    const Result<Json> crowded = request("session/prompt", Json{{"sessionId", kSession}});
    ASSERT_FALSE(crowded.ok());
    EXPECT_EQ(crowded.error().message(), "过多待处理授权请求");
    // The 32 accepted ones were answered by the closing step, the 33rd not.
    EXPECT_EQ(finished_log().received.size(), 33u);

    // The second part starts a new agent on the same path, so the old log has to go first.
    std::filesystem::remove(log_path);
    // The options are a text where a list is needed, which fails the whole prompt and not just
    // this permission.
    start("session/prompt", Json::array({{{"permission", {{"options", "allow"}}}, {"ids", {1}}, {"wait", false}}}));
    const Result<Json> malformed = request("session/prompt", Json{{"sessionId", kSession}});
    ASSERT_FALSE(malformed.ok());
    EXPECT_EQ(malformed.error().message(), "ACP 授权选项无效");
}

// The unread start of a line has to be kept with the agent and not with the request. If it were
// lost at the timeout, the next request would begin in the middle of a line and fail as invalid
// JSON.
TEST_F(AcpConnection, HalfALineLeftByATimedOutRequestIsCompletedByTheNext) {
    const std::string line = to_compact_json(Json{{"jsonrpc", "2.0"},
                                                  {"method", "session/update"},
                                                  {"params", {{"sessionId", kSession}, {"update", options_update(Json::array({{{"id", "x"}}}))}}}});
    // The first 30 bytes end inside the method name, after "ses, and no line break follows, so the
    // first request cannot parse anything yet.
    const std::string head = line.substr(0, 30);
    const std::string rest = line.substr(30) + "\n";
    // Two inner arrays give different steps for the first and second initialize: the first sends
    // the head and never answers, the second sends the rest before its answer.
    start("initialize", Json::array({Json::array({{{"raw", head}}, {{"noAnswer", true}}}), Json::array({{{"raw", rest}}})}));
    AcpTimings timings = short_timings();
    timings.request_deadline = 300ms;
    const Result<Json> timed_out = request("initialize", Json::object(), timings);
    ASSERT_FALSE(timed_out.ok());
    EXPECT_EQ(timed_out.error().message(), "ACP initialize 超时，请检查 Agent 登录和连接");
    // An incomplete line must change nothing.
    EXPECT_EQ(agent->config_options, Json::array());
    MUST(request("initialize"));
    EXPECT_EQ(agent->config_options, Json::array({{{"id", "x"}}}));
}

TEST_F(AcpConnection, DrainingReadsAtMostOneLine) {
    // The update and the broken line follow the answer, so session/new returns without having to
    // deal with them.
    start("session/new", Json::array({{{"result", {{"sessionId", kSession}}}},
                                      {{"update", options_update(Json::array({{{"id", "late"}}}))}},
                                      {{"raw", "not json\n"}}}));
    MUST(request("session/new"));
    // A drain may come before the update has arrived and then succeeds without a change, so it is
    // repeated. A failed drain also ends the loop; had it read the broken line too early, the next
    // expectations would show it.
    ASSERT_TRUE(testing::poll_until([&] { return !block_on(drain_agent_updates(*agent)).ok() || agent->config_options.size() == 1; }));
    EXPECT_EQ(agent->config_options, Json::array({{{"id", "late"}}}));
    // The broken line was still waiting: the drain that applied the update stopped after that one
    // line.
    EXPECT_EQ(block_on(drain_agent_updates(*agent)).error().message(), "ACP 输出不是合法 JSON");
    // A silent agent: the drain gives up after its short wait and changes nothing.
    const auto began = Clock::now();
    MUST(block_on(drain_agent_updates(*agent)));
    EXPECT_GE(Clock::now() - began, 10ms);
    EXPECT_EQ(agent->config_options, Json::array({{{"id", "late"}}}));
}

// The agent answers session/new and then stops reading for 30 seconds.
TEST_F(AcpConnection, CancelEndsARequestStuckWritingToAnAgentThatReadsNothing) {
    start("session/new", Json::array({{{"result", {{"sessionId", kSession}}}}, {{"deafMs", 30000}}}));
    MUST(request("session/new"));
    // 4 << 20 is 4 MiB, far more than a pipe normally holds, so the write blocks halfway through
    // the line.
    const std::string big(4 << 20, 'a');
    auto handle = request_in_background(
        "session/prompt", Json{{"sessionId", kSession}, {"prompt", Json::array({{{"type", "text"}, {"text", big}}})}});
    // Gives the write time to fill the pipe, so that the cancel meets a blocked write and not a
    // request that has yet to start.
    std::this_thread::sleep_for(200ms);
    signal.sender.send();
    const Result<Json> outcome = handle.wait();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), kAgentStoppedMessage);
    // A line may have been written only in part, and anything sent after it would be joined to it.
    // The record is therefore marked as broken.
    EXPECT_TRUE(agent->connection_broken);
}

// The prompt step makes the fake agent call a tool through the server entry it got with
// session/new, so that request has to come first.
TEST_F(AcpConnection, ToolCallsThroughTheMcpEntryAreReportedWithTheirResult) {
    start("session/prompt", Json::array({{{"mcpTool", "get_project"}, {"arguments", {{"projectId", project.id}}},
                                          {"toolCallId", "call-1"}}}));
    // The entry runs the real program as an MCP server bound to this project, both by argument and
    // by environment.
    const Json entry = {{"name", "vantrel_project"},
                        {"command", testing::kVantrelProgram},
                        {"args", {"mcp", "--project", project.id}},
                        {"env", Json::array({{{"name", "VANTREL_PROJECT"}, {"value", project.id}}})}};
    MUST(request("session/new", Json{{"cwd", project.folder.string()}, {"mcpServers", {entry}}}));
    MUST(request("session/prompt", Json{{"sessionId", kSession}}));
    // The record is kept under the agent's toolCallId; at() fails the test if none was made.
    const Json& record = run.tool_calls.at("call-1");
    EXPECT_EQ(record["status"], "completed");
    // The project id in the output shows that the call returned data of the project and not just a
    // status.
    EXPECT_NE(to_compact_json(record["rawOutput"]).find(project.id), std::string::npos);
    EXPECT_EQ(sink.payloads("agent-event").back()["tool"]["toolName"], "get_project");
}

TEST(RunningAgentRecord, ConfigOptionUpdatesAndKeys) {
    testing::TempHome home;
    RunningAgent agent = testing::start_fake_acp_agent(Json::object(), home.root() / "log");
    const Json options = Json::array({{{"id", "model"}, {"category", "model"}, {"currentValue", "a"}}});
    apply_config_option_update(agent, options_update(options));
    EXPECT_EQ(agent.config_options, options);
    // Neither a list of the wrong type nor an update of another kind may touch the options. The
    // second carries an empty array, which would wipe them if the kind were ignored.
    apply_config_option_update(agent, options_update("not a list"));
    apply_config_option_update(agent, Json{{"sessionUpdate", "current_mode_update"}, {"configOptions", Json::array()}});
    EXPECT_EQ(agent.config_options, options);
    // Two agent names share the ending viz and so one key within a project, while claude has its
    // own.
    EXPECT_EQ(running_agent_key("p1", "goose"), "p1:viz");
    EXPECT_EQ(running_agent_key("p1", "builtin"), "p1:viz");
    EXPECT_EQ(running_agent_key("p1", "claude"), "p1:claude");
}

// Dropping an agent's record ends everything in its process group: a helper
// it started, the agent below a wrapper that SIGTERM ends first (the agent
// itself ignores SIGTERM), and a helper left by an agent that ended on its
// own while it was kept.
struct DroppedAgentCase {
    const char* name;
    Json scenario;
    // When true, the agent ends first and its record then goes through the registry; when false,
    // the record is destroyed directly.
    bool ended_before_drop;
};

TEST(RunningAgentRecord, DroppingItEndsTheAgentsWholeProcessGroup) {
    const Json helper = Json::array({"sleep", "3600"});
    const std::vector<DroppedAgentCase> cases = {
        {"helper", Json{{"helper", helper}}, false},
        {"wrapper", Json{{"helper", helper}, {"wrapper", true}}, false},
        {"ended agent", Json{{"helper", helper}}, true},
    };
    for (const DroppedAgentCase& c : cases) {
        testing::TempHome home;
        const auto log_path = home.root() / "log";
        auto agent = std::make_unique<RunningAgent>(testing::start_fake_acp_agent(c.scenario, log_path));
        // Read now because the record is gone by the time the group is checked. The agent's
        // process id serves as the id of its group.
        const pid_t group = *agent->child.pid();
        // The agent and its helper make 2 processes; a wrapper above them makes 3.
        const std::size_t processes = c.scenario.contains("wrapper") ? 3 : 2;
        // Dropping the record before all of them have reported could miss a helper that had not
        // started, and the test would prove nothing.
        ASSERT_TRUE(testing::poll_until([&] { return testing::read_fake_acp_log(log_path).processes().size() == processes; }))
            << c.name;
        if (c.ended_before_drop) {
            // End of input makes the agent exit while its helper sleeps on, which leaves a group
            // without its first process.
            agent->stdin_writer().close();
            ASSERT_TRUE(testing::poll_until([&] { return MUST(child_has_exited(agent->child)); })) << c.name;
            // Ownership moves to the registry. Taking it back yields null because the agent has
            // ended, and the helper must be gone after that as well.
            keep_running_agent(running_agent_key("p", c.name), std::move(agent));
            EXPECT_EQ(take_live_running_agent(running_agent_key("p", c.name)), nullptr) << c.name;
        } else {
            agent.reset();
        }
        // Signalled processes need a moment to disappear, so the group is polled instead of
        // checked once.
        EXPECT_TRUE(testing::poll_until([&] { return testing::running_group_members(group).empty(); }, 10s)) << c.name;
        // A second check by process id also covers a process that is no longer in the group.
        for (const pid_t pid : testing::read_fake_acp_log(log_path).processes())
            EXPECT_FALSE(testing::process_running(pid)) << c.name;
    }
}

}  // namespace
}  // namespace vantrel::agent
