// The built-in agent's turn in this process, against the cloud stand-in's
// hosted models and a real tool server (this build's `vantrel mcp`, or a
// small script where a broken one is the point): what the tool server is
// given, when the turn stops, and what the session keeps.

#include "builtin_agent/builtin_agent_turn.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/executable_path.h"
#include "net/test_seams.h"
#include "tests/support/builtin_agent/session_ground.h"
#include "tests/support/built_programs.h"
#include "tests/support/chat_completions_route.h"
#include "tests/support/child_processes.h"
#include "tests/support/golden_file.h"
#include "tests/support/online/cloud_test_ground.h"
#include "tests/support/shell_script.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/text_files.h"

namespace vantrel::builtin_agent {
namespace {

namespace fs = std::filesystem;
using testing::chat_stream;
using testing::ChatToolCallScript;

// The first test sets each of these to "secret" in its own process and expects none of them in the
// tool server's environment. A new model key has to be added here to be covered.
constexpr const char* kModelKeys[] = {"VANTREL_MODEL_KEY", "VANTREL_AGENT_API_KEY", "OPENAI_API_KEY", "OPENROUTER_API_KEY",
                                      "ANTHROPIC_API_KEY", "FAL_KEY",               "FAL_API_KEY"};

// A reply with text and no tool call, so the turn ends after a single model request.
testing::ChatCompletionReply reply_text(const std::string& text) {
    return chat_stream(testing::chat_stream_text_chunks({text}));
}

// A tool server that answers the handshake and lists only `listed` (a JSON
// array text); ids are the client's integers.
std::string partial_tool_server(const std::string& listed) {
    // The id is cut out of each line with sed and put into the answer. Messages other than the two
    // matched, such as notifications, get no reply, and the loop ends when stdin closes. `listed`
    // lands inside a double-quoted shell string, so its own quotes must arrive as \" or the shell
    // would remove them.
    return R"(while IFS= read -r line; do
  id=$(printf '%s\n' "$line" | sed -n 's/^.*"id":\([0-9][0-9]*\).*$/\1/p')
  case "$line" in
    *'"method":"initialize"'*) printf '%s\n' "{\"jsonrpc\":\"2.0\",\"id\":$id,\"result\":{\"protocolVersion\":\"2025-11-25\",\"capabilities\":{\"tools\":{}},\"serverInfo\":{\"name\":\"partial\",\"version\":\"1\"}}}" ;;
    *'"method":"tools/list"'*) printf '%s\n' "{\"jsonrpc\":\"2.0\",\"id\":$id,\"result\":{\"tools\":)" +
           listed + R"(}}" ;;
  esac
done)";
}

// Each line is split at its first `=`, so `A=b=c` gives `A` the value `b=c`. Lines without one are
// skipped, which means a value containing a line break keeps only its first line.
std::map<std::string, std::string> environment_in(const fs::path& file) {
    std::map<std::string, std::string> variables;
    std::istringstream lines(testing::read_text(file));
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t equals = line.find('='); equals != std::string::npos)
            variables[line.substr(0, equals)] = line.substr(equals + 1);
    return variables;
}

class BuiltinTurn : public ::testing::Test {
protected:
    // GoogleTest still calls TearDown after a skip here. That does no harm, because clearing an
    // override that was never set changes nothing.
    void SetUp() override {
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
        cloud.accept_any_token(true);
        // "m1" is the model used when the project names none. "m2" is on the list so that a
        // project can switch to it.
        cloud.set_agent_models(Json{{"enabled", true},
                                    {"model", "m1"},
                                    {"priceVersion", "p-1"},
                                    {"models", Json::array({{{"id", "m1"}}, {{"id", "m2"}}})}});
        // By default the turn starts the current executable as its tool server. Here that would be
        // the test binary, so the built program is named in its place.
        set_current_executable_for_testing(fs::path(testing::kVantrelProgram));
    }
    // The override belongs to the whole process and would otherwise carry over into later tests.
    void TearDown() override { set_current_executable_for_testing(std::nullopt); }

    // Runs one whole turn and returns once it has ended. Repeated calls in a test share the
    // session and the connection, so saved messages and sent updates add up from turn to turn.
    Result<void> turn(const std::string& text, BuiltinTurnOptions options = {}) {
        Json request = {{"sessionId", testing::kGroundSessionId}, {"prompt", {{{"type", "text"}, {"text", text}}}}};
        return block_on(run_builtin_agent_turn(std::move(request), ground.session, ground.connection, std::move(options)));
    }
    // Success becomes a word as well, so that a failed comparison prints the turn's error message.
    static std::string error_of(const Result<void>& outcome) {
        return outcome.ok() ? "success" : outcome.error().message();
    }
    // The tool server `script` in place of this executable.
    BuiltinTurnOptions served_by(const std::string& name, const std::string& script) const {
        // The arguments reach the script as its positional parameters. The recording script passes
        // them on through "$@", while the partial servers ignore them.
        BuiltinTurnOptions options;
        options.tool_server.program = testing::write_script(folder.path() / name, script);
        options.tool_server.arguments = {"mcp", "--project", project.id};
        return options;
    }
    // The arguments name the fixture's stored project, so the real tool server can find it and the
    // call completes.
    testing::ChatCompletionReply calls_get_project(const std::string& call_id) const {
        return chat_stream(testing::chat_stream_tool_call_chunks(
            {ChatToolCallScript{call_id, "get_project", Json{{"projectId", project.id}}}}));
    }

    testing::CloudTestGround cloud_ground;
    // This is a reference into `cloud_ground`, which must therefore be declared first. In the same
    // way, `ground` needs `folder` and `project` to exist before it.
    testing::CloudStandIn& cloud = cloud_ground.cloud;
    testing::ChatCompletionsRoute chat{cloud};
    testing::ScopedEnv token{"VANTREL_CLOUD_TOKEN", "t"};
    testing::TestProject project = testing::write_test_project(Json::array());
    testing::TempDir folder;
    testing::SessionGround ground{folder.path(), project.id};
};

TEST_F(BuiltinTurn, TheToolServerRunsInTheAgentsEnvironmentWithoutModelKeys) {
    // The vector keeps each variable set until the test ends. A ScopedEnv local to the loop would
    // be undone before the first turn.
    std::vector<std::unique_ptr<testing::ScopedEnv>> keys;
    for (const char* key : kModelKeys) keys.push_back(std::make_unique<testing::ScopedEnv>(key, "secret"));
    // The parent's value differs from the "viz" expected below, so an inherited value would make
    // the test fail.
    testing::ScopedEnv kind("VANTREL_AGENT_KIND", "claude");
    const fs::path recorded = folder.path() / "environment";
    // `>` empties the file at each start, so a case reads only its own environment. `exec` then
    // puts the real server in the shell's place, with the same stdin and stdout for the protocol.
    const std::string script = "env > '" + recorded.string() + "'\nexec '" + testing::kVantrelProgram + "' \"$@\"";
    struct Case {
        std::optional<std::string> own_request_id;
        std::string passed;
    };
    // A valid id is handed on unchanged. An unset id, or one whose bytes are not UTF-8 such as ff
    // fe, reads back as empty.
    const Case cases[] = {{"req-1", "req-1"}, {std::nullopt, ""}, {std::string("\xff\xfe"), ""}};
    for (const Case& c : cases) {
        testing::ScopedEnv request_id("VANTREL_AGENT_REQUEST_ID", c.own_request_id);
        chat.queue_reply(reply_text("完成"));
        ASSERT_EQ(error_of(turn("看看项目", served_by("recording-server", script))), "success");
        std::map<std::string, std::string> seen = environment_in(recorded);
        EXPECT_EQ(seen["VANTREL_HOME"], cloud_ground.home.data_dir().string());
        EXPECT_EQ(seen["VANTREL_AGENT_KIND"], "viz");
        EXPECT_EQ(seen["VANTREL_AGENT_REQUEST_ID"], c.passed);
        EXPECT_TRUE(seen.contains("VANTREL_AGENT_REQUEST_ID"));
        for (const char* key : kModelKeys) EXPECT_FALSE(seen.contains(key)) << key;
    }
    // The tool server lives no longer than its turn: after three turns no child process for this
    // project may remain.
    EXPECT_TRUE(testing::children_mentioning(project.id).empty());

    const Json saved = ground.saved_file();
    EXPECT_EQ(saved["pending"], nullptr);
    EXPECT_EQ(saved["provider_model"], "m1");
    EXPECT_EQ(saved["messages"].size(), 6u) << "three prompts and three replies";
    // The tool count comes from the golden catalogue, so adding a tool there does not mean editing
    // this text.
    const Json ready = {{"sessionUpdate", "tool_call"},
                        {"toolCallId", "vantrel-tools-ready"},
                        {"title", "已连接当前项目 · " + std::to_string(testing::golden_catalogue_tool_names().size()) +
                                      " 个剪辑工具"},
                        {"status", "completed"}};
    const Json reply = {{"sessionUpdate", "agent_message_chunk"}, {"content", {{"type", "text"}, {"text", "完成"}}}};
    // Each turn announces its tools before the model's reply, and the later turns do so again
    // because each one starts its own tool server.
    EXPECT_EQ(ground.sent_updates(), std::vector<Json>({ready, reply, ready, reply, ready, reply}));
}

TEST_F(BuiltinTurn, ToolServersThatCannotServeTheEditingToolsEndTheTurnWithThePendingRecordKept) {
    struct Case {
        const char* name;
        BuiltinTurnOptions options;
        std::string error;  // "": the system's text
    };
    // This program cannot be started at all, whereas the other two cases complete the handshake
    // and then list too few tools.
    BuiltinTurnOptions missing;
    missing.tool_server.program = folder.path() / "no-such-server";
    const Case cases[] = {
        {"only get_project", served_by("only-get-project", partial_tool_server(R"([{\"name\":\"get_project\",\"inputSchema\":{\"type\":\"object\"}}])")),
         "剪辑工具未完整加载，请重新安装"},
        {"no tools", served_by("no-tools", partial_tool_server("[]")), "剪辑工具未完整加载，请重新安装"},
        {"a program that is not there", missing, ""},
    };
    for (const Case& c : cases) {
        const Result<void> outcome = turn("看看项目", c.options);
        ASSERT_FALSE(outcome.ok()) << c.name;
        if (!c.error.empty()) {
            EXPECT_EQ(outcome.error().message(), c.error) << c.name;
        }
        // The prompt is on disk even though the turn failed before any model request. The cases
        // share one session, so the second and third start with the record left by the one before.
        EXPECT_EQ(ground.saved_file()["pending"]["prompt"], "看看项目") << c.name;
        EXPECT_TRUE(testing::children_mentioning(project.id).empty()) << c.name;
    }
    EXPECT_TRUE(ground.sent().empty()) << "no tools were announced";
    EXPECT_TRUE(chat.requests().empty()) << "the model was never asked";
}

TEST_F(BuiltinTurn, AModelThatKeepsCallingToolsStopsAtTheRoundLimitWithTheTurnPending) {
    // Twenty-one replies are queued, c0 to c20, and each asks for a tool. The calls c0 to c19 are
    // run; the answer to the 21st request asks once more and meets the limit. That explains 21
    // requests against 20 rounds.
    for (int round = 0; round <= 20; ++round) chat.queue_reply(calls_get_project("c" + std::to_string(round)));
    EXPECT_EQ(error_of(turn("看看项目")), "工具调用轮数已达上限（20）");
    EXPECT_EQ(chat.requests().size(), 21u);
    const Json pending = ground.saved_file()["pending"];
    ASSERT_TRUE(pending.is_object());
    // The call c20 leaves no record: 20 calls with two entries each make 40.
    EXPECT_EQ(pending["tools"].size(), 40u) << "each of the 20 calls in progress, then completed";
    EXPECT_EQ(pending["tools"].back()["status"], "completed");
}

TEST_F(BuiltinTurn, ASessionThatCannotBeWrittenStopsTheRunBeforeAToolCallIsSent) {
    const fs::path sessions = ground.sessions_folder();
    // The folder is broken only when the model request arrives. By then the turn has started and
    // announced its tools, so the next save to fail is the one for the tool call. Breaking it
    // earlier would stop the turn before the model was asked.
    cloud.set_request_observer([sessions](const testing::StandInRequest& request) {
        if (request.target != testing::kChatCompletionsPath) return;
        fs::remove_all(sessions);
        testing::write_text(sessions, "a file where the folder was");
    });
    chat.queue_reply(calls_get_project("c1"));
    const Result<void> outcome = turn("看看项目");
    cloud.set_request_observer(nullptr);
    ASSERT_FALSE(outcome.ok());
    // The mutex is held for the direct save below, which supplies the expected message by failing
    // on the same path.
    std::lock_guard lock(ground.session->mutex);
    EXPECT_EQ(outcome.error().message(), save_builtin_session(*ground.session).error().message());
    std::vector<Json> sent = ground.sent_updates();
    // The only update sent is the announcement made before the folder was broken. The client never
    // hears of call c1, because its save failed first.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["toolCallId"], "vantrel-tools-ready");
}

TEST_F(BuiltinTurn, AnotherModelNoLongerSeesTheReasoningOfTheFirst) {
    // The same chunk carries visible text and an encrypted reasoning block. The marker
    // "opaque-thought" makes that block easy to find in later requests.
    Json thinking = testing::chat_stream_chunk(Json{
        {"reasoning_details", {{{"index", 0}, {"type", "reasoning.encrypted"}, {"data", "opaque-thought"}}}}, {"content", "完成"}});
    chat.queue_reply(chat_stream({thinking, testing::chat_stream_finish_chunk("stop")}));
    ASSERT_EQ(error_of(turn("第一轮")), "success");
    chat.queue_reply(reply_text("好"));
    ASSERT_EQ(error_of(turn("同一个模型")), "success");
    // The project's own file selects the model. It is written between turns, and the next turn
    // picks it up without a new session.
    testing::write_text(project.folder / "hosted-agent.json", R"({"model": "m2"})");
    chat.queue_reply(reply_text("好"));
    ASSERT_EQ(error_of(turn("换了模型")), "success");

    // Each turn makes one request, so index 1 is the second turn, still on "m1", and index 2 is
    // the first one on "m2".
    const std::vector<Json> bodies = chat.bodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[1]["model"], "m1");
    // The same model gets its earlier reasoning back. Searching the serialised messages avoids
    // tying the test to where in the history the block sits.
    EXPECT_NE(to_compact_json(bodies[1]["messages"]).find("opaque-thought"), std::string::npos);
    EXPECT_EQ(bodies[2]["model"], "m2");
    // Only the reasoning is dropped for the new model. The earlier prompts are still sent, as the
    // next check shows with the first turn's words.
    EXPECT_EQ(to_compact_json(bodies[2]["messages"]).find("opaque-thought"), std::string::npos);
    EXPECT_NE(to_compact_json(bodies[2]["messages"]).find("第一轮"), std::string::npos) << "the words stay";
    // The session now records "m2" as the model its history was last used with.
    EXPECT_EQ(ground.saved_file()["provider_model"], "m2");
}

}  // namespace
}  // namespace vantrel::builtin_agent
