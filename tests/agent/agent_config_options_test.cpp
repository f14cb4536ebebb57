// The agent's configuration options as the front end reads and sets them,
// against the fake ACP agent (and the cloud stand-in for the built-in
// agent), and the choices remembered in the agent's session file.

#include "agent/agent_config_options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/agent_registries.h"
#include "agent/agent_snapshot.h"
#include "agent/agent_turn.h"
#include "base/uuid.h"
#include "net/test_seams.h"
#include "store/agent_workspace.h"
#include "tests/support/agent/fake_acp_agent.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/online/cloud_test_ground.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/text_files.h"

namespace vantrel::agent {
namespace {

using namespace std::chrono_literals;

const Json kClaudeIdentity = {{"runtime", "claude"}, {"mcpVersion", 2}};

// The model option comes first and the mode option second; the tests read the model at index 0.
// The argument fills the model's current value, while mode stays at "ask" whatever is passed.
Json model_and_mode(const std::string& model) {
    return Json::array({{{"id", "model"}, {"category", "model"}, {"currentValue", model},
                         {"options", Json::array({{{"value", "m1"}}, {{"value", "m2"}}})}},
                        {{"id", "mode"}, {"category", "mode"}, {"currentValue", "ask"}}});
}

Result<Json> read_options(const std::string& project_id, const std::string& agent_id) {
    return block_on(agent_config_options(project_id, agent_id));
}

Result<Json> set_option(const std::string& project_id, const std::string& agent_id, const std::string& config_id,
                        const std::string& value) {
    return block_on(set_agent_config_option(project_id, agent_id, config_id, value));
}

class AgentConfigOptions : public ::testing::Test {
protected:
    // An agent started by a test can stay running after the call, ready for the next use. It is
    // stopped here, before the members are destroyed, while the project and the fake's home still
    // exist.
    ~AgentConfigOptions() override { stop_project_agents(project.id); }

    Result<Json> options(const std::string& agent_id = "claude") { return read_options(project.id, agent_id); }
    Result<Json> set(const std::string& config_id, const std::string& value, const std::string& agent_id = "claude") {
        return set_option(project.id, agent_id, config_id, value);
    }

    Result<Json> turn(const std::string& prompt) {
        ProposalRequest made;
        made.id = project.id;
        made.prompt = prompt;
        made.agent = "claude";
        made.history = Json::array();
        made.request_id = new_uuid_v4();
        return block_on(run_agent_turn(std::move(made)));
    }

    std::filesystem::path session_file() const {
        return MUST(store::agent_workspace_dir(project.id)) / "claude-session.json";
    }
    // Plays the part of an earlier session, so it has to be written before the agent starts. The
    // directory may not exist yet if no agent has run in the project.
    void write_session_file(const Json& selected) {
        std::filesystem::create_directories(session_file().parent_path());
        testing::write_text(session_file(), to_compact_json(Json{{"sessionId", "earlier"},
                                                                 {"identity", kClaudeIdentity},
                                                                 {"selectedConfig", selected}}));
    }
    Json selected_config() const { return MUST(parse_json(testing::read_text(session_file())))["selectedConfig"]; }

    testing::FakeAcpLog log() const { return testing::read_fake_acp_log(fake.log_path); }
    // "configId=value" of every session/set_config_option the agents received.
    std::vector<std::string> options_sent() const {
        // Covers every process in the log, in the order received. A test that wants the requests
        // of a later process alone has to remove the log file first.
        std::vector<std::string> sent;
        for (const Json& request : log().with_method("session/set_config_option"))
            sent.push_back(request["params"]["configId"].get<std::string>() + "=" +
                           request["params"]["value"].get<std::string>());
        return sent;
    }

    bool agent_kept() {
        // Looking takes the agent out of the registry, so it is put back under the same key;
        // otherwise the check itself would leave the next use without it.
        const std::string key = running_agent_key(project.id, "claude");
        std::unique_ptr<RunningAgent> kept = take_running_agent(key);
        const bool found = kept != nullptr;
        if (kept) keep_running_agent(key, std::move(kept));
        return found;
    }

    testing::FakeClaudeHome fake;
    testing::TestProject project = testing::write_test_project(Json::array());
    testing::FrontendEventLog sink;
};

TEST_F(AgentConfigOptions, AgentsWithoutAcpOptionsAndUnloadableProjectsStartNothing) {
    fake.play(Json::object());
    const std::string missing_project = "0b7c6f3e-1d2a-4c5b-8e9f-000000000000";
    // Taken from a real read, so that the table below compares setting with reading instead of
    // fixing the wording.
    const std::string missing_error = read_options(missing_project, "claude").error().message();
    EXPECT_FALSE(missing_error.empty());
    struct Case {
        std::string project_id;
        std::string agent_id;
        std::string config_id;
        std::string failure;
    };
    // The order of the checks shows in the rows that break more than one rule: the missing project
    // with goose and an empty id reports the project, goose with an empty id reports the agent,
    // and claude with an empty id reports the id. So the project is looked up first, then the
    // agent is judged, then the option.
    const std::vector<Case> cases = {
        {project.id, "goose", "model", "此 Agent 使用独立的模型设置"},
        {project.id, "builtin", "model", "此 Agent 使用独立的模型设置"},
        {project.id, "someone", "model", "此 Agent 使用独立的模型设置"},
        {project.id, "", "model", "此 Agent 使用独立的模型设置"},
        // The agent is judged before the option id.
        {project.id, "goose", "", "此 Agent 使用独立的模型设置"},
        {project.id, "claude", "", "配置项 ID 不能为空"},
        {missing_project, "goose", "", missing_error},
        {"not-a-project-id", "claude", "model", read_options("not-a-project-id", "claude").error().message()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.agent_id + " / " + c.config_id);
        const auto changed = set_option(c.project_id, c.agent_id, c.config_id, "v");
        ASSERT_FALSE(changed.ok());
        EXPECT_EQ(changed.error().message(), c.failure);
        // Reading takes no option id, so rows with an empty one have nothing to compare there.
        if (c.config_id.empty() || c.failure == "配置项 ID 不能为空") continue;
        const auto read = read_options(c.project_id, c.agent_id);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().message(), c.failure);
    }
    EXPECT_FALSE(std::filesystem::exists(fake.log_path)) << "no agent was started";
    EXPECT_FALSE(std::filesystem::exists(session_file()));
}

TEST_F(AgentConfigOptions, ReadingStartsTheAgentQuietlyAndLeavesItForTheNextTurn) {
    fake.play(Json{{"configOptions", model_and_mode("m1")}});
    const auto read = options();
    ASSERT_TRUE(read.ok()) << read.error().full_text();
    EXPECT_EQ(*read, model_and_mode("m1"));
    // One start and one read make two requests; the second read below adds one more, because the
    // process is already running.
    EXPECT_EQ(options_sent(), (std::vector<std::string>{"model=m1", "model=m1"})) << "the start's refresh and the read's";
    EXPECT_TRUE(sink.events().empty()) << "nothing reaches the front end";
    EXPECT_EQ(to_compact_json(MUST(agent_snapshot(project.id, std::nullopt))["snapshot"]["runs"]), "[]")
        << "nothing is stored";
    EXPECT_TRUE(agent_kept());

    // A second read uses the same process, refreshing the model again.
    ASSERT_TRUE(options().ok());
    EXPECT_EQ(log().starts.size(), 1u);
    EXPECT_EQ(options_sent(), (std::vector<std::string>{"model=m1", "model=m1", "model=m1"}));

    const auto answered = turn("hello");
    ASSERT_TRUE(answered.ok()) << answered.error().full_text();
    const std::vector<Json> events = sink.payloads("agent-event");
    ASSERT_FALSE(events.empty());
    // The turn's first event already says that the conversation continues, and the log still has
    // one start: the turn took over the process that reading had left.
    EXPECT_EQ(events[0]["stage"], "ready");
    EXPECT_EQ(events[0]["message"], "正在继续项目对话");
    EXPECT_EQ(log().starts.size(), 1u);
}

TEST_F(AgentConfigOptions, AnOperationWaitsWhileTheAgentIsInUse) {
    fake.play(Json{{"configOptions", model_and_mode("m1")}});
    // The key is the one under which the running agent is kept, so this stands for another use in
    // progress. The optional lets the test release the lock midway with reset().
    std::optional<AsyncLockGuard> in_use(block_on(acquire_project_turn_lock(project_turn_lock(running_agent_key(project.id, "claude")))));
    auto reading = spawn_task(agent_config_options(project.id, "claude"));
    // If reading ignored the lock, the fake would have time to start and create its log file
    // within this pause.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(std::filesystem::exists(fake.log_path)) << "nothing starts while the lock is held";
    in_use.reset();
    const auto read = reading.wait();
    ASSERT_TRUE(read.ok()) << read.error().full_text();
    EXPECT_EQ(log().starts.size(), 1u);
}

TEST_F(AgentConfigOptions, ConfigurationUpdatesWrittenBetweenUsesAreReadFirst) {
    const Json pushed = model_and_mode("m2");
    const Json update = {{"sessionUpdate", "config_option_update"}, {"configOptions", pushed}};
    // The read's refresh is answered, then the agent reports a change on its
    // own while nobody is asking.
    const Json answered_then_changed =
        Json::array({Json{{"result", {{"configOptions", model_and_mode("m1")}}}}, Json{{"update", update}}});
    // The inner lists answer the calls in turn, and an empty one means the usual answer. Call 1 is
    // the start's refresh; call 2, the first read's refresh, is answered with m1 and followed by
    // the update to m2; call 3 belongs to the second read.
    fake.play(Json{{"configOptions", model_and_mode("m1")},
                   {"session/set_config_option", Json::array({Json::array(), answered_then_changed, Json::array()})}});
    ASSERT_TRUE(options().ok());
    const auto read = options();
    ASSERT_TRUE(read.ok()) << read.error().full_text();
    // The second read takes in the waiting update before its own refresh, so it sends m2. Had it
    // refreshed first, it would have sent m1 and worked against the agent's change.
    EXPECT_EQ((*read)[0]["currentValue"], "m2");
    EXPECT_EQ(options_sent(), (std::vector<std::string>{"model=m1", "model=m1", "model=m2"}))
        << "the refresh sends the value the agent reported";
}

TEST_F(AgentConfigOptions, SettingAnOptionIsRememberedAndRestoredByTheNextSession) {
    fake.play(Json{{"configOptions", model_and_mode("m1")}});
    const auto changed = set("model", "m2");
    ASSERT_TRUE(changed.ok()) << changed.error().full_text();
    EXPECT_EQ(*changed, model_and_mode("m2"));
    // Setting the model saves the mode as well: the remembered choices come from the whole list
    // the agent returns, not from the one option changed.
    const Json remembered = {{"model", "m2"}, {"mode", "ask"}};
    EXPECT_EQ(selected_config(), remembered);
    const Json sent = log().with_method("session/set_config_option").back()["params"];
    EXPECT_EQ(to_compact_json(sent), R"({"sessionId":"fake-session","configId":"model","value":"m2"})");
    EXPECT_TRUE(sink.events().empty());
    EXPECT_TRUE(agent_kept());

    // A new process gets the choice back; the saved "ask" needs nothing.
    stop_project_agents(project.id);
    // With the old process stopped and its log removed, options_sent() shows the new process
    // alone. That one begins at m1, so the saved m2 has to be sent as a restore.
    std::filesystem::remove(fake.log_path);
    ASSERT_TRUE(turn("hello").ok());
    EXPECT_EQ(options_sent(), (std::vector<std::string>{"model=m2", "model=m2"})) << "the restore, then the refresh";
    EXPECT_EQ(selected_config(), remembered);
}

TEST_F(AgentConfigOptions, AFailedChangeKeepsTheAgentAndTheRememberedChoices) {
    // answer is what the fake returns for the change. failure_start is compared as a prefix, since
    // a refusal carries the agent's error after "ACP: ".
    struct Case {
        const char* name;
        Json answer;
        std::string failure_start;
    };
    const std::vector<Case> cases = {
        {"no options", Json{{"result", Json::object()}}, "Agent 未返回更新后的配置项"},
        {"options not a list", Json{{"result", {{"configOptions", {{"model", "m2"}}}}}}, "Agent 未返回更新后的配置项"},
        {"a refusal", Json{{"error", {{"code", -32602}, {"message", "no such value"}}}}, "ACP: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop_project_agents(project.id);
        // The file names the mode alone, and "ask" is already current, so no restore is sent. The
        // change is thus the second set_config_option of the new process, the one that gets
        // c.answer. Leaving the old process running or saving a different model would shift that
        // count.
        write_session_file(Json{{"mode", "ask"}});
        // The start's refresh gets the usual answer, the change this one.
        fake.play(Json{{"configOptions", model_and_mode("m1")},
                       {"session/set_config_option", Json::array({Json::array(), Json::array({c.answer})})}});
        const auto changed = set("model", "m2");
        ASSERT_FALSE(changed.ok());
        EXPECT_EQ(changed.error().message().rfind(c.failure_start, 0), 0u) << changed.error().message();
        EXPECT_TRUE(agent_kept());
        EXPECT_EQ(selected_config(), (Json{{"mode", "ask"}}));
    }
}

TEST_F(AgentConfigOptions, UnreadableOutputBetweenUsesDropsTheAgent) {
    // The change is answered, then the agent writes a line that is no JSON.
    fake.play(Json{{"configOptions", model_and_mode("m1")},
                   {"session/set_config_option",
                    Json::array({Json::array(), Json::array({Json{{"result", {{"configOptions", model_and_mode("m2")}}}},
                                                             Json{{"raw", "not json\n"}}})})}});
    // Succeeds because the answer arrives before the bad line, which waits unread until the next
    // use.
    ASSERT_TRUE(set("model", "m2").ok());
    EXPECT_FALSE(options().ok());
    EXPECT_FALSE(agent_kept());
    fake.play(Json{{"configOptions", model_and_mode("m1")}});
    const auto again = options();
    ASSERT_TRUE(again.ok()) << "the next use starts a new process: " << again.error().full_text();
    EXPECT_EQ(log().starts.size(), 2u);
}

TEST_F(AgentConfigOptions, ASavedValueTheAgentRefusesStopsTurnsButNotTheOptions) {
    write_session_file(Json{{"model", "retired"}, {"mode", "ask"}});
    fake.play(Json{{"configOptions", model_and_mode("m1")}, {"refuseValues", {"retired"}}});

    // A refused restore fails a turn, and its process is not kept. The option read below passes
    // over the same refusal, which leaves a way to choose another model.
    const auto refused = turn("hello");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "恢复 Agent 配置 model 失败");
    EXPECT_FALSE(agent_kept());

    // The failed turn may have reported events; they are cleared so that the check below sees
    // those of the read alone.
    sink.clear();
    const auto read = options();
    ASSERT_TRUE(read.ok()) << read.error().full_text();
    EXPECT_EQ((*read)[0]["currentValue"], "m1");
    EXPECT_TRUE(sink.events().empty());
    EXPECT_EQ(selected_config(), (Json{{"model", "retired"}, {"mode", "ask"}})) << "the pair stays saved";

    ASSERT_TRUE(set("model", "m2").ok());
    EXPECT_EQ(selected_config(), (Json{{"model", "m2"}, {"mode", "ask"}}));
    ASSERT_TRUE(turn("with the kept agent").ok());
    stop_project_agents(project.id);
    const auto fresh = turn("with a new agent");
    ASSERT_TRUE(fresh.ok()) << fresh.error().full_text();
    // The refused turn, the read and the last turn each started a process; the set and the middle
    // turn used the one the read left.
    EXPECT_EQ(log().starts.size(), 3u);
}

TEST_F(AgentConfigOptions, AStartForTheOptionsStillFailsWhenTheAgentDoesNotAnswer) {
    // The saved m2 differs from the fake's m1, so the start sends a restore, and the process exits
    // instead of answering it.
    write_session_file(Json{{"model", "m2"}});
    // The restore is never answered: only a refusal is passed over.
    fake.play(Json{{"configOptions", model_and_mode("m1")},
                   {"session/set_config_option", Json::array({Json{{"exit", 3}}})}});
    const auto read = options();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message(), "恢复 Agent 配置 model 失败");
    EXPECT_FALSE(agent_kept());
}

TEST(SelectedAgentConfig, RememberedOptionsByCategory) {
    struct Case {
        const char* name;
        std::string agent_id;
        Json options;
        Json remembered;
    };
    // An option is remembered when its category is model, mode or thought_level, its id is a
    // non-empty string and its value is a string or a boolean, which is saved as "on" or "off".
    // For codex, the exact id fast-mode needs no category: of fast-mode, fast-mode-2 and model,
    // the file gets fast-mode and model. Entries that do not fit are left out without failing the
    // save.
    const std::vector<Case> cases = {
        {"the three categories, in order",
         "claude",
         Json::array({{{"id", "effort"}, {"category", "thought_level"}, {"currentValue", "high"}},
                      {{"id", "style"}, {"category", "other"}, {"currentValue", "terse"}},
                      {{"id", "model"}, {"category", "model"}, {"currentValue", "b"}},
                      {{"id", "mode"}, {"category", "mode"}, {"currentValue", "code"}}}),
         Json{{"effort", "high"}, {"model", "b"}, {"mode", "code"}}},
        {"booleans as on and off",
         "kimi",
         Json::array({{{"id", "plan"}, {"category", "mode"}, {"currentValue", true}},
                      {{"id", "yolo"}, {"category", "mode"}, {"currentValue", false}}}),
         Json{{"plan", "on"}, {"yolo", "off"}}},
        {"fast-mode whatever its category for codex",
         "codex",
         Json::array({{{"id", "fast-mode"}, {"currentValue", true}},
                      {{"id", "fast-mode-2"}, {"currentValue", true}},
                      {{"id", "model"}, {"category", "model"}, {"currentValue", "gpt"}}}),
         Json{{"fast-mode", "on"}, {"model", "gpt"}}},
        {"fast-mode only by its category for others",
         "claude",
         Json::array({{{"id", "fast-mode"}, {"category", "speed"}, {"currentValue", true}},
                      {{"id", "fast-mode"}, {"currentValue", "on"}}}),
         Json::object()},
        {"ids and values that cannot be remembered",
         "codex",
         Json::array({{{"id", ""}, {"category", "mode"}, {"currentValue", "a"}},
                      {{"id", 7}, {"category", "mode"}, {"currentValue", "a"}},
                      {{"category", "mode"}, {"currentValue", "a"}},
                      {{"id", "n"}, {"category", "mode"}, {"currentValue", 1}},
                      {{"id", "z"}, {"category", "model"}, {"currentValue", nullptr}},
                      {{"id", "x"}, {"category", "model"}},
                      "not an option",
                      {{"id", "m"}, {"category", 3}, {"currentValue", "a"}}}),
         Json::object()},
        {"options that are not a list", "claude", Json{{"model", "a"}}, Json::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets its own home, so no session file carries over from the row before.
        testing::TempHome home;
        const testing::TestProject project = testing::write_test_project(Json::array());
        const std::filesystem::path file = MUST(store::agent_workspace_dir(project.id)) / (c.agent_id + "-session.json");
        std::filesystem::create_directories(file.parent_path());
        // The saved pair old=1 must be gone afterwards, even in the rows that remember nothing,
        // which shows that selectedConfig is replaced as a whole and not merged.
        testing::write_text(file, R"({"sessionId":"s","identity":{"runtime":"x"},"selectedConfig":{"old":"1"}})");
        MUST(save_selected_agent_config(project.id, c.agent_id, c.options));
        const Json saved = MUST(parse_json(testing::read_text(file)));
        EXPECT_EQ(saved["selectedConfig"], c.remembered);
        EXPECT_EQ(to_compact_json(saved["identity"]), R"({"runtime":"x"})") << "the other members stay";
        EXPECT_EQ(saved["sessionId"], "s");
    }
}

TEST(SelectedAgentConfig, ASessionFileThatCannotBeReadIsNotReplaced) {
    testing::TempHome home;
    const testing::TestProject project = testing::write_test_project(Json::array());
    const std::filesystem::path file = MUST(store::agent_workspace_dir(project.id)) / "claude-session.json";
    const Json options = Json::array({{{"id", "model"}, {"category", "model"}, {"currentValue", "b"}}});
    // Saving updates an existing session file and does not create one: the call is given no
    // session id or identity to put in it.
    EXPECT_FALSE(save_selected_agent_config(project.id, "claude", options).ok()) << "no file";
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::create_directories(file.parent_path());
    // One text does not parse; the other is valid JSON but an array where an object is needed. The
    // message is checked for the second, while for the first any error will do.
    for (const std::string& content : {std::string("not json"), std::string("[1, 2]")}) {
        testing::write_text(file, content);
        const auto saved = save_selected_agent_config(project.id, "claude", options);
        ASSERT_FALSE(saved.ok()) << content;
        if (content.front() == '[') {
            EXPECT_EQ(saved.error().message(), "Agent 会话文件无效");
        }
        EXPECT_EQ(testing::read_text(file), content);
    }
}

// The built-in agent's options come from the hosted model settings.
TEST(BuiltinAgentConfigOptions, TheHostedSettingsAnswerForViz) {
    if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
    testing::CloudTestGround ground;
    ground.cloud.set_agent_models(MUST(parse_json(R"({"enabled": true, "model": "alpha", "priceVersion": "p",
        "models": [{"id": "alpha", "name": "Alpha"}, {"id": "beta", "name": "Beta"}]})")));
    const testing::TestProject project = testing::write_test_project(Json::array());
    const auto read = read_options(project.id, "viz");
    ASSERT_TRUE(read.ok()) << read.error().full_text();
    EXPECT_EQ((*read)[0]["currentValue"], "alpha");

    const auto changed = set_option(project.id, "viz", "model", "beta");
    ASSERT_TRUE(changed.ok()) << changed.error().full_text();
    EXPECT_EQ((*changed)[0]["currentValue"], "beta");
    // viz keeps its choice in hosted-agent.json in the project folder, where the ACP agents use a
    // session file in the agent workspace.
    EXPECT_EQ(MUST(parse_json(testing::read_text(project.folder / "hosted-agent.json")))["model"], "beta");
    // Its own checks hold, the empty option id among them.
    EXPECT_EQ(set_option(project.id, "viz", "", "beta").error().message(), "未知模型设置");
    // For viz an empty id and an unknown one give the same message, unlike claude, where an empty
    // id has its own.
    EXPECT_EQ(set_option(project.id, "viz", "temperature", "1").error().message(), "未知模型设置");
}

}  // namespace
}  // namespace vantrel::agent
