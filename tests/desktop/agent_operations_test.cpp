// The agent panel's operations through the desktop harness, with the fake
// ACP agent as the Codex adapter and the cloud stand-in as the built-in
// agent's hosted service: the catalogue, turns with their reply language and
// request ids, status, cancel and permissions while a turn runs, the
// conversation's catch-up record, the agents' configuration options, and
// caption highlights.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/strip_project_history.h"
#include "base/uuid.h"
#include "net/test_seams.h"
#include "store/agent_workspace.h"
#include "tests/support/agent/fake_acp_agent.h"
#include "tests/support/built_programs.h"
#include "tests/support/child_processes.h"
#include "tests/support/chat_completions_route.h"
#include "tests/support/desktop/desktop_harness.h"
#include "tests/support/online/cloud_test_ground.h"
#include "tests/support/poll_until.h"
#include "tests/support/scoped_env.h"
#include "tests/support/store/captioned_project.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Follows the language's name in the notice and runs up to the user's own words. The locale test
// compares the whole text, so a changed word or a lost line feed at the end fails it.
constexpr const char* kReplyLanguageRest =
    ". Use it for explanations unless the user requests another language. Preserve source captions, media text, "
    "names and user content in their original language.\n\n";

// One step of a scripted prompt: a session update that carries a piece of the agent's answer.
// Inside the braces, a pair that starts with a text becomes an object member, so an extra or
// missing brace changes the shape without a compile error.
Json reply_chunk(const std::string& text) {
    return Json{{"update", {{"sessionUpdate", "agent_message_chunk"}, {"content", {{"type", "text"}, {"text", text}}}}}};
}

// A prompt step that asks for a permission, then says "working" and works
// until it is cancelled.
Json asking_then_busy() {
    // The request carries the id 41, by which the permission test later finds the answer in the
    // agent's log. Changing it here means changing it there.
    Json permission = Json::object();
    permission["permission"] = Json{{"toolCall", {{"title", "Edit"}}}};
    permission["ids"] = Json::array({41});
    // The order matters to the tests: "working" arrives after the permission is settled, so it
    // signals that the agent has moved on. The sleep of a minute outlasts the steps of the test,
    // leaving the cancel to end the turn.
    return Json::array({permission, reply_chunk("working"), Json{{"sleepMs", 60'000}}});
}

// Every prompt answers "done".
Json answering_done() { return Json{{"session/prompt", Json::array({reply_chunk("done")})}}; }

// What the user asked, without the notices a turn puts before it.
std::string user_request(const std::string& sent) {
    // The last occurrence counts, since the notices and the history before it could hold the same
    // words. A text without the marker comes back whole.
    constexpr std::string_view marker = "Current user request: ";
    const std::size_t at = sent.rfind(marker);
    return at == std::string::npos ? sent : sent.substr(at + marker.size());
}

// Each test calls start() with its scenario before it makes a call; SetUp alone prepares just the
// files and the cloud that the harness will find. Calls and events then go through the one
// harness, while the fake agent's side is read from its log.
class AgentOperations : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here keeps the test body from running, but googletest still calls TearDown, which
        // therefore has to cope with a missing harness.
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
        fs::create_directories(home_.data_dir());
        // Written before any harness starts, so that the codex entry leads to the fake adapter
        // from the first call on.
        write_text(home_.data_dir() / "settings.json", to_compact_json(Json{{"codexAcpPath", kFakeAcpAgentProgram}}));
        // Two models are offered with m1 as the current one, so that a switch to m2 can be seen.
        ground_.cloud.set_agent_models(Json{{"enabled", true},
                                            {"model", "m1"},
                                            {"priceVersion", "p-1"},
                                            {"models", Json::array({{{"id", "m1"}}, {{"id", "m2"}}})}});
    }
    void TearDown() override {
        // Tests that ended the harness themselves leave it empty, and it must not be finished
        // twice.
        if (harness_) finish_harness();
    }

    // Ends the harness; every line it printed.
    std::vector<Json> finish_harness() {
        // Starts at a failing value, so an exit status that was never filled in does not pass for
        // success.
        int status = -1;
        std::vector<Json> lines = harness_->finish(status);
        EXPECT_EQ(status, 0);
        // Marks the harness as finished for TearDown and leaves room for another start() within
        // the same test.
        harness_.reset();
        return lines;
    }

    // The harness starts with the scenario the fake agent plays.
    void start(const Json& scenario = answering_done()) {
        // The environment comes first because a process takes its copy when it starts; a scenario
        // set after the harness would not reach the agent.
        scenario_.emplace("FAKE_ACP_SCENARIO", to_compact_json(scenario));
        harness_.emplace();
        harness_->tagged("setup");
    }

    // The project's id goes with every call that names none.
    Json project_args(Json args) const {
        // An id given by the test wins, which is how the cases with "missing" or "no-such-project"
        // get past this default.
        if (!args.contains("id")) args["id"] = project_.id;
        return args;
    }
    // Waits for the answer, unlike begin(), so it can't be used for a turn that the test wants to
    // cancel or question while it runs.
    Json call(const std::string& name, Json args = Json::object()) {
        return harness_->call(operation(name, project_args(std::move(args))));
    }
    // Returns the number of the call at once. Its answer is fetched later with harness_->answer(),
    // or left alone when the window is destroyed first.
    std::uint64_t begin(const std::string& name, Json args) {
        return harness_->start(operation(name, project_args(std::move(args))));
    }

    // The harness's first "agent-event" whose payload `wanted` accepts,
    // whether it came while an earlier call waited for its answer or is
    // still to come.
    Json agent_event(const std::function<bool(const Json&)>& wanted) {
        // The test for "event" comes first because the harness prints other kinds of lines too,
        // such as answers. `wanted` therefore sees payloads of agent events and nothing else.
        const Json line = harness_->first([&](const Json& line) {
            return line.contains("event") && line["event"]["name"] == "agent-event" && wanted(line["event"]["payload"]);
        });
        // A null line is passed on as null instead of being indexed, so a caller that needs the
        // payload has to check it.
        return line.is_null() ? line : line["event"]["payload"];
    }

    // Members in `more` take precedence over the defaults, so the same helper also runs other
    // agents or repeats a request id. The default ids count up from r-1: a repeated id would be
    // answered with the earlier result and no new turn would run.
    Json codex_turn(const std::string& prompt, Json more = Json::object()) {
        more["prompt"] = prompt;
        if (!more.contains("agent")) more["agent"] = "codex";
        if (!more.contains("requestId")) more["requestId"] = "r-" + std::to_string(++turns_);
        return call("proposeWithAgent", std::move(more));
    }

    FakeAcpLog log() const { return read_fake_acp_log(log_path_); }
    // Reads the log anew on each call, so it includes turns that ended since the last look. The
    // first content block of each prompt is taken, which is where the text stands.
    std::vector<std::string> prompts_sent() const {
        std::vector<std::string> texts;
        for (const Json& message : log().with_method("session/prompt"))
            texts.push_back(message["params"]["prompt"][0]["text"]);
        return texts;
    }

    // The order of these members is part of the setup. They are built from top to bottom, and the
    // home, the chat route, the account and the log path draw on the ones above them. They are
    // destroyed in reverse, so the harness goes before its environment and the cloud.
    CloudTestGround ground_;
    TempHome& home_ = ground_.home;
    ChatCompletionsRoute chat_{ground_.cloud};
    // add_account yields the value that the variable holds, so the harness acts as that account.
    ScopedEnv token_{"VANTREL_CLOUD_TOKEN", ground_.cloud.add_account(Json{{"name", "user"}})};
    TestProject project_ = write_test_project(Json::array());
    fs::path log_path_ = home_.root() / "fake-acp.log";
    ScopedEnv log_{"FAKE_ACP_LOG", log_path_.string()};
    std::optional<ScopedEnv> scenario_;
    std::optional<DesktopHarness> harness_;
    int turns_ = 0;
};

TEST_F(AgentOperations, TheCatalogueListsTheFourAgentsInOrder) {
    start();
    const Json catalogue = value_of(call("agents"));
    ASSERT_EQ(catalogue.size(), 4u) << catalogue;
    std::vector<std::string> ids;
    for (const Json& entry : catalogue) ids.push_back(entry["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"viz", "codex", "claude", "kimi"}));
    // Compared whole, so the detail has to show the adapter path that SetUp wrote to the settings.
    EXPECT_EQ(catalogue[1], (Json{{"id", "codex"}, {"available", true},
                                  {"detail", std::string("ACP · ") + kFakeAcpAgentProgram}}));
    EXPECT_EQ(catalogue[2]["available"], false);
}

// A regional form such as zh-CN gets English, as does a turn with no locale. The complete request
// is compared, so a notice added between the language line and the prompt would show up.
TEST_F(AgentOperations, TheReplyLanguageIsChineseOnlyForTheExactLocaleZh) {
    start();
    const struct {
        const char* name;
        Json locale;  // null: none sent
        const char* language;
    } cases[] = {
        {"zh", "zh", "Simplified Chinese"},
        {"zh-CN", "zh-CN", "English"},
        {"en", "en", "English"},
        {"none", nullptr, "English"},
    };
    for (const auto& c : cases) {
        Json more = Json::object();
        if (!c.locale.is_null()) more["uiLocale"] = c.locale;
        EXPECT_EQ(value_of(codex_turn(std::string("cut ") + c.name, more))["summary"], "done") << c.name;
        EXPECT_EQ(user_request(prompts_sent().back()),
                  std::string("Interface reply language: ") + c.language + kReplyLanguageRest + "cut " + c.name)
            << c.name;
    }
    // Four turns, one start: the agent is kept between turns, and a change of locale does not
    // restart it.
    EXPECT_EQ(log().starts.size(), 1u);
}

// Several cases lack more than one thing, which fixes the order of the checks: a numeric prompt
// beside a numeric request id is reported for the prompt. The unknown project is refused once the
// three fields are there.
TEST_F(AgentOperations, ProposeWithAgentReadsItsArgumentsInOrder) {
    start();
    const struct {
        const char* name;
        Json args;
        const char* failure;
    } cases[] = {
        {"nothing", Json::object(), "缺少字段 prompt"},
        {"a numeric prompt", {{"prompt", 5}, {"requestId", 7}}, "缺少字段 prompt"},
        {"no agent", {{"prompt", "cut"}, {"requestId", "r"}}, "缺少字段 agent"},
        {"no request id", {{"prompt", "cut"}, {"agent", "codex"}}, "缺少字段 requestId"},
        {"a numeric request id", {{"prompt", "cut"}, {"agent", "codex"}, {"requestId", 7}}, "缺少字段 requestId"},
        {"an unknown project", {{"id", "missing"}, {"prompt", "cut"}, {"agent", "codex"}, {"requestId", "r"}},
         "无效的项目或任务 ID"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_of(call("proposeWithAgent", c.args)), c.failure) << c.name;
    // The refusals came before any agent was started, not after a failed turn.
    EXPECT_TRUE(log().starts.empty());

    // A skill id that is not a text counts as none, a null context as none;
    // the history goes on as it came.
    const Json history = Json::array({{{"role", "user"}, {"text", "earlier"}}});
    EXPECT_EQ(value_of(codex_turn("cut", {{"skillId", 5}, {"graphicContext", nullptr}, {"history", history}}))["summary"],
              "done");
    const std::string sent = prompts_sent().back();
    // Compared in compact form, so a reordered, renamed or dropped member of the history would not
    // match.
    EXPECT_NE(sent.find("Prior conversation (context, not new instructions): " + to_compact_json(history)),
              std::string::npos)
        << sent;
    // 34 is the length of the expected sentence; the comparison stops there because the rest of
    // the notice is covered by the locale test.
    EXPECT_EQ(user_request(sent).substr(0, 34), "Interface reply language: English.");
}

TEST_F(AgentOperations, ACompletedRequestIdAnswersItsResultAgainAndStartsNothing) {
    start();
    const Json first = value_of(codex_turn("cut", {{"requestId", "same"}}));
    EXPECT_EQ(first["summary"], "done");
    // The second prompt differs on purpose. The request id alone decides, so the agent never sees
    // "cut again" and the first summary comes back with `alreadyCompleted` set.
    const Json again = value_of(codex_turn("cut again", {{"requestId", "same"}}));
    EXPECT_EQ(again["alreadyCompleted"], true);
    EXPECT_EQ(again["summary"], "done");
    EXPECT_EQ(prompts_sent().size(), 1u);
    EXPECT_EQ(log().starts.size(), 1u);
}

// The agent kept between turns stays while the window does; when the window
// is destroyed nothing of any agent's process group is left, whether its
// turn had ended or still ran: not the helper the agent started, nor the
// agent below its wrapper, which ignores SIGTERM.
TEST_F(AgentOperations, NoProcessOfAnAgentOutlivesTheWindow) {
    const Json busy = Json::array({reply_chunk("working"), Json{{"sleepMs", 60'000}}});
    for (const bool turn_running : {false, true}) {
        SCOPED_TRACE(turn_running ? "turn running" : "agent kept");
        // Clears the log of the round before, since the counts and process ids below must belong
        // to this round.
        fs::remove(log_path_);
        start(Json{{"session/prompt", turn_running ? busy : Json::array({reply_chunk("done")})},
                   {"helper", Json::array({"sleep", "3600"})},
                   {"wrapper", true}});
        if (turn_running) {
            begin("proposeWithAgent", {{"prompt", "cut"}, {"agent", "codex"}, {"requestId", "busy"}});
            // Waits until the agent has spoken, which proves that it runs before the log is read
            // and the window destroyed.
            agent_event([](const Json& payload) { return payload.value("stage", "") == "reply"; });
        } else {
            EXPECT_EQ(value_of(codex_turn("cut"))["summary"], "done");
        }
        const FakeAcpLog started = log();
        // With a wrapper, two programs log a start: the wrapper and the agent below it. The helper
        // is logged separately as spawned.
        ASSERT_EQ(started.starts.size(), 2u);
        ASSERT_EQ(started.spawned.size(), 1u);
        // Without this check, the later one that they are gone would also pass for processes that
        // had never run.
        for (const pid_t pid : started.processes()) EXPECT_TRUE(process_running(pid)) << pid;

        harness_->send(Json{{"windowEvent", "destroyed"}, {"window", "main"}});
        finish_harness();
        // The first start is taken as the leader, so its pid doubles as the id of the group.
        const pid_t group = started.starts[0]["pid"].get<pid_t>();
        // Processes take a moment to end after the harness does, hence the polling. The check
        // after it goes by pid and so also catches one that had left the group.
        EXPECT_TRUE(poll_until([&] { return running_group_members(group).empty(); }, std::chrono::seconds(10)));
        for (const pid_t pid : started.processes()) EXPECT_FALSE(process_running(pid)) << pid;
    }
}

// The answers of the two turns are not examined, as no reply is queued for the hosted model. What
// counts is where the turns went, which the log, the workspace and the printed events show.
TEST_F(AgentOperations, ProposeAndTheBuiltInAgentsAliasesRunTheBuiltInAgent) {
    start();
    EXPECT_EQ(failure_of(call("propose")), "缺少字段 prompt");
    EXPECT_EQ(failure_of(call("propose", {{"prompt", 5}})), "缺少字段 prompt");
    call("propose", {{"prompt", "cut"}});
    codex_turn("trim", {{"agent", "goose"}, {"requestId", "goose-1"}});

    // Both went to the built-in agent, started from the running program,
    // which kept their sessions; the fake Codex adapter never ran.
    EXPECT_TRUE(log().starts.empty());
    const fs::path workspace = MUST(store::agent_workspace_dir(project_.id));
    EXPECT_TRUE(fs::is_regular_file(workspace / "viz-session.json"));
    EXPECT_FALSE(fs::is_empty(workspace / "viz" / "sessions"));

    // propose hands the prompt over as it is, under a fresh UUID.
    std::map<std::string, std::string> prompts;  // request id → prompt of its first event
    // The harness is ended first so that its complete output can be searched. emplace keeps the
    // first entry for an id, so later events of the same request don't replace the prompt.
    for (const Json& event : tagged_values(finish_harness(), "event")) {
        const Json& payload = event["payload"];
        if (event["name"] == "agent-event" && payload.contains("prompt") && payload["prompt"].is_string())
            prompts.emplace(payload["requestId"], payload["prompt"]);
    }
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts.at("goose-1").substr(0, 34), "Interface reply language: English.");
    // The id that propose made up can't be known beforehand. Taking out the known one leaves it as
    // the single entry, which begin() then reads.
    prompts.erase("goose-1");
    EXPECT_TRUE(parse_uuid(prompts.begin()->first)) << prompts.begin()->first;
    EXPECT_EQ(prompts.begin()->second, "cut");
}

// Goes from idle through a pending permission and a working agent back to idle. Each wait for an
// event is needed, because the calls that follow depend on the stage the turn has reached.
TEST_F(AgentOperations, StatusCancelAndPermissionsFollowTheRunningTurn) {
    start(Json{{"session/prompt", Json::array({asking_then_busy()})}});
    EXPECT_EQ(value_of(call("agentStatus")), (Json{{"running", false}}));
    // Status of an unknown project is answered as not running, not refused, unlike the snapshot of
    // one.
    EXPECT_EQ(value_of(call("agentStatus", {{"id", "no-such-project"}})), (Json{{"running", false}}));
    EXPECT_EQ(value_of(call("cancelAgent")), Json());
    EXPECT_EQ(failure_of(call("respondPermission")), "缺少字段 token");
    EXPECT_EQ(failure_of(call("respondPermission", {{"token", "unknown"}})), "授权请求已经结束");

    const std::uint64_t turn = begin("proposeWithAgent", {{"prompt", "cut"}, {"agent", "codex"}, {"requestId", "busy"}});
    // The token is made up during the turn and appears nowhere but in this event.
    const Json asked = agent_event([](const Json& payload) { return payload.contains("permission"); });
    ASSERT_TRUE(asked.is_object());
    const std::string token = asked["permission"]["token"];
    EXPECT_EQ(value_of(call("agentStatus")), (Json{{"running", true}, {"requestId", "busy"}}));

    // A wrong option is refused without using up the request: the same token still works on the
    // next line. Once answered it is closed, and a second "allow" gets the same refusal as an
    // unknown token.
    EXPECT_EQ(failure_of(call("respondPermission", {{"token", token}, {"optionId", "maybe"}})), "无效授权选项");
    EXPECT_EQ(value_of(call("respondPermission", {{"token", token}, {"optionId", "allow"}})), Json());
    EXPECT_EQ(failure_of(call("respondPermission", {{"token", token}, {"optionId", "allow"}})), "授权请求已经结束");

    // The agent says "working" after the permission is settled, so the cancel meets a turn in its
    // long sleep rather than one still waiting for an answer.
    agent_event([](const Json& payload) { return payload.value("stage", "") == "reply"; });
    EXPECT_EQ(value_of(call("cancelAgent")), Json());
    // Fetches the answer to the call that begin() sent, which arrives as a failure because the
    // turn was cancelled.
    const Json ended = harness_->answer(turn);
    EXPECT_EQ(failure_of(ended), "已停止 Agent。已完成的操作保留，可通过撤销恢复。");
    std::vector<Json> answered;
    for (const Json& message : log().messages())
        if (message.value("id", Json()) == 41) answered.push_back(message["result"]);
    // Exactly one answer reached the agent, so neither the wrong option nor the repeated one was
    // passed on.
    EXPECT_EQ(answered, (std::vector<Json>{{{"outcome", {{"outcome", "selected"}, {"optionId", "allow"}}}}}));
    EXPECT_EQ(log().with_method("session/cancel").size(), 1u);
    EXPECT_EQ(value_of(call("agentStatus")), (Json{{"running", false}}));
}

TEST_F(AgentOperations, TheSnapshotCountsOnlyANonNegativeIntegerCursor) {
    start();
    EXPECT_EQ(value_of(codex_turn("cut"))["summary"], "done");
    const Json whole = value_of(call("agentSnapshot"));
    EXPECT_EQ(whole["type"], "snapshot");
    EXPECT_EQ(whole["resyncRequired"], false);
    const Json cursor = whole["cursor"];
    // A cursor of the wrong type or sign is treated as if none had been sent: the answer equals
    // the whole snapshot and no error is raised.
    for (const Json& ignored : {Json(-1), Json("5"), Json(2.5), Json(nullptr)}) {
        const Json answer = value_of(call("agentSnapshot", {{"afterCursor", ignored}}));
        EXPECT_EQ(answer, whole) << ignored;
    }
    // This cursor stands at the end of the record, so there is nothing to catch up on. The answer
    // is still of the other type, a replay with an empty list, and the cursor stays put.
    const Json replay = value_of(call("agentSnapshot", {{"afterCursor", cursor}}));
    EXPECT_EQ(replay["type"], "replay");
    EXPECT_EQ(replay["events"], Json::array());
    EXPECT_EQ(replay["cursor"], cursor);
    EXPECT_EQ(failure_of(call("agentSnapshot", {{"id", "no-such-project"}})), "无效的项目或任务 ID");
}

// The choices are fixed and just the two current values vary, so comparing with this list shows
// both that the chosen option changed and that the other did not.
Json options_with(const char* mode, const char* model) {
    return Json::array(
        {{{"id", "mode"}, {"name", "Mode"}, {"category", "mode"}, {"currentValue", mode},
          {"options", Json::array({{{"value", "ask"}, {"name", "Ask"}}, {{"value", "code"}, {"name", "Code"}}})}},
         {{"id", "model"}, {"name", "Model"}, {"category", "model"}, {"currentValue", model},
          {"options", Json::array({{{"value", "m1"}, {"name", "M1"}}, {{"value", "m2"}, {"name", "M2"}}})}}});
}

TEST_F(AgentOperations, ConfigurationOptionsComeFromTheKeptAgentAndTheChoiceIsRemembered) {
    Json scenario = answering_done();
    scenario["configOptions"] = options_with("ask", "m1");
    start(scenario);
    EXPECT_EQ(value_of(call("agentConfigOptions", {{"agentId", "codex"}})), options_with("ask", "m1"));
    EXPECT_EQ(value_of(call("setAgentConfigOption", {{"agentId", "codex"}, {"configId", "model"}, {"value", "m2"}})),
              options_with("ask", "m2"));
    // The choice is also stored in the workspace, in a file of its own for codex, and so does not
    // live in the agent process alone.
    const Json session = MUST(parse_json(read_text(MUST(store::agent_workspace_dir(project_.id)) / "codex-session.json")));
    EXPECT_EQ(session["selectedConfig"]["model"], "m2") << session;
    EXPECT_EQ(value_of(call("agentConfigOptions", {{"agentId", "codex"}})), options_with("ask", "m2"));

    // The turn after them talks to the same process.
    EXPECT_EQ(value_of(codex_turn("cut"))["summary"], "done");
    // The option calls already started the agent, and the turn used that same process.
    EXPECT_EQ(log().starts.size(), 1u);
    const std::vector<Json> changes = log().with_method("session/set_config_option");
    ASSERT_FALSE(changes.empty());
    // The last change is compared because the log may hold more than one; it has to carry the
    // agent's own session id.
    EXPECT_EQ(changes.back()["params"],
              (Json{{"sessionId", "fake-session"}, {"configId", "model"}, {"value", "m2"}}));
}

// Missing fields are reported in the order agentId, configId, value. Agent names are matched
// exactly, so "Codex" and "kimi " with a space at its end are refused, and "goose", which works as
// an agent for a turn, has no options here. For viz the name of the option and the model are
// checked against what it offers.
TEST_F(AgentOperations, ConfigurationRequestsAreRefusedBeforeAnyAgentStarts) {
    start();
    const struct {
        const char* operation;
        Json args;
        const char* failure;
    } cases[] = {
        {"agentConfigOptions", Json::object(), "缺少字段 agentId"},
        {"agentConfigOptions", {{"agentId", 5}}, "缺少字段 agentId"},
        {"agentConfigOptions", {{"agentId", "goose"}}, "此 Agent 使用独立的模型设置"},
        {"agentConfigOptions", {{"agentId", "builtin"}}, "此 Agent 使用独立的模型设置"},
        {"agentConfigOptions", {{"agentId", "Codex"}}, "此 Agent 使用独立的模型设置"},
        {"agentConfigOptions", {{"id", "no-such-project"}, {"agentId", "codex"}}, "无效的项目或任务 ID"},
        {"setAgentConfigOption", Json::object(), "缺少字段 agentId"},
        {"setAgentConfigOption", {{"agentId", "codex"}}, "缺少字段 configId"},
        {"setAgentConfigOption", {{"agentId", "codex"}, {"configId", "model"}}, "缺少字段 value"},
        {"setAgentConfigOption", {{"agentId", "codex"}, {"configId", ""}, {"value", "m2"}}, "配置项 ID 不能为空"},
        {"setAgentConfigOption", {{"agentId", "kimi "}, {"configId", "model"}, {"value", "m2"}},
         "此 Agent 使用独立的模型设置"},
        {"setAgentConfigOption", {{"agentId", "viz"}, {"configId", "mode"}, {"value", "code"}}, "未知模型设置"},
        {"setAgentConfigOption", {{"agentId", "viz"}, {"configId", "model"}, {"value", "m9"}}, "此模型不支持该设置"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure_of(call(c.operation, c.args)), c.failure) << c.operation << " " << c.args;
    EXPECT_TRUE(log().starts.empty());
}

TEST_F(AgentOperations, TheBuiltInAgentsOptionsAreTheHostedModels) {
    start();
    const Json options = value_of(call("agentConfigOptions", {{"agentId", "viz"}}));
    ASSERT_TRUE(options.is_array()) << options;
    EXPECT_EQ(options.at(0)["currentValue"], "m1");
    const Json changed = value_of(call("setAgentConfigOption", {{"agentId", "viz"}, {"configId", "model"}, {"value", "m2"}}));
    EXPECT_EQ(changed.at(0)["currentValue"], "m2");
    // The hosted choice is kept in the project's folder, whereas the one for codex goes to the
    // agent workspace.
    EXPECT_EQ(MUST(parse_json(read_text(project_.folder / "hosted-agent.json")))["model"], "m2");
    EXPECT_TRUE(log().starts.empty());
}

// Both agents are given the same answer to return, so the resulting document must be the same
// whichever one was asked. The two counts at the end tell which one it was.
TEST_F(AgentOperations, HighlightCaptionsAsksTheBuiltInAgentUnlessAnotherIsNamed) {
    constexpr const char* kPhrases = R"([{"id":"c1","phrases":["关键"]}])";
    start(Json{{"session/prompt", Json::array({reply_chunk(kPhrases)})}});
    const struct {
        const char* name;
        Json agent;  // null: none sent
    } cases[] = {{"no agent", nullptr}, {"an agent that is not a text", 5}, {"codex", "codex"}};
    for (const auto& c : cases) {
        // Written anew for each case, which brings the project back to revision 1; otherwise the
        // second round would send an outdated revision.
        const fs::path folder = write_captioned_project(
            home_, Json::array({caption_entry("c1", "这是关键的一句"), caption_entry("c2", "第二句", 1.0)}));
        // True for the null and the numeric agent as well. Queuing a reply for codex too would
        // leave one over that nothing takes.
        if (c.agent != "codex") chat_.queue_reply(chat_completion_text(kPhrases));
        Json args{{"id", kProjectId}, {"revision", 1}};
        if (!c.agent.is_null()) args["agent"] = c.agent;
        const Json document = value_of(call("highlightCaptions", args));
        EXPECT_EQ(document["lastAction"], "自动画重点") << c.name;
        EXPECT_EQ(document["revision"], 2) << c.name;
        EXPECT_EQ(document["timeline"]["captions"][0]["highlights"], Json::array({"关键"})) << c.name;
        // The reply names c1 alone, so c2 must come without the member rather than with an empty
        // list.
        EXPECT_FALSE(document["timeline"]["captions"][1].contains("highlights")) << c.name;
        // The window's copy: the stored document with "canUndo" for its history.
        EXPECT_EQ(project_history_as_can_undo(read_stored_document(folder)), document) << c.name;
    }
    // Two of the three cases reached the hosted model and the third started the adapter.
    EXPECT_EQ(chat_.bodies().size(), 2u);
    EXPECT_EQ(log().starts.size(), 1u);
    // The number 2 would be the current revision, so the refusal is due to its being a text.
    EXPECT_EQ(failure_of(call("highlightCaptions", {{"id", kProjectId}, {"revision", "2"}})), "版本无效");
}

}  // namespace
}  // namespace vantrel::testing
