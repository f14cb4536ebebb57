// Caption highlights asked of an external agent: the fake ACP agent started
// as "codex" for the one question, what it is sent, how its requests are
// answered, the failures of the exchange, and that it is gone afterwards.

#include "agent/caption_highlights.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/agent/fake_acp_agent.h"
#include "tests/support/built_programs.h"
#include "tests/support/child_processes.h"
#include "tests/support/scoped_env.h"
#include "tests/support/store/captioned_project.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::agent {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The prompt test expects this text, character for character, as the last paragraph of what the
// agent is sent.
constexpr const char* kInstruction =
    "请直接输出上述 JSON 数组：不要使用任何工具，不要读取或修改任何文件，不要输出其他任何内容。";

// One piece of reply text as the agent streams it. A piece need not be valid JSON on its own: the
// test that stores highlights relies on the pieces being joined first.
Json highlight_reply_chunk(const std::string& text) {
    return Json{{"update", {{"sessionUpdate", "agent_message_chunk"}, {"content", {{"type", "text"}, {"text", text}}}}}};
}

// A scenario in which `method` plays these actions.
Json steps(const char* method, std::vector<Json> actions) {
    // The scenario gets this one key. A case that scripts session/prompt alone still gets past
    // initialize and session/new, because the fake answers those itself.
    Json scenario = Json::object();
    scenario[method] = Json(std::move(actions));
    return scenario;
}

Json offering_delete() {
    return Json::array({Json{{"result", {{"protocolVersion", 1}, {"agentCapabilities", {{"sessionCapabilities", {{"delete", Json::object()}}}}}}}}});
}

class AgentCaptionHighlights : public ::testing::Test {
protected:
    // The body runs after the members below are built, so the home directory is there to take the
    // settings. Both paths lead to the same fake.
    AgentCaptionHighlights() {
        const std::string fake = testing::kFakeAcpAgentProgram;
        testing::write_text(home.data_dir() / "settings.json",
                            to_compact_json(Json{{"codexAcpPath", fake}, {"claudeAcpPath", fake}}));
    }

    // Call this before highlight(), so that the agent it starts finds the scenario in its
    // environment. A second play() destroys the previous override before setting the next one,
    // which lets a loop change scenarios.
    void play(const Json& scenario) { scenario_.emplace("FAKE_ACP_SCENARIO", to_compact_json(scenario)); }

    Result<Json> highlight(HighlightTimings timings = {}, std::string agent = "codex") {
        return block_on(highlight_captions(testing::kProjectId, 1, std::move(agent), timings));
    }

    testing::FakeAcpLog log() const { return testing::read_fake_acp_log(log_path); }

    // Every agent started so far has been stopped.
    bool agents_gone() const {
        // The log gathers the starts of the whole test, so in a loop a later call checks the
        // earlier agents again. With no start logged the answer is true.
        for (const Json& start : log().starts)
            if (testing::process_running(start["pid"].get<pid_t>())) return false;
        return true;
    }

    // folder and log_path are initialised from home, and log_ from log_path, so the order of these
    // members matters. Being first, home is also destroyed last.
    testing::TempHome home;
    fs::path folder = testing::write_captioned_project(
        home, Json::array({testing::caption_entry("c1", "这是关键的一句"), testing::caption_entry("c2", "第二句", 1.0)}));
    fs::path log_path = home.root() / "fake-acp.log";
    testing::ScopedEnv log_{"FAKE_ACP_LOG", log_path.string()};
    std::optional<testing::ScopedEnv> scenario_;
};

TEST_F(AgentCaptionHighlights, TheAgentIsAskedOnceAndItsChunksAreStored) {
    // Before replying, the fake asks for a permission (501) and for a file (502), and the client
    // has to answer both. The reply then comes in two chunks that join to
    // 好的：[{"id":"c1","phrases":["关键"]}], so the words before the bracket have to be passed over
    // and the split inside the object closed.
    play(Json{{"initialize", offering_delete()},
              {"session/prompt",
               Json::array({Json{{"permission", {{"toolCall", {{"toolCallId", "t1"}, {"title", "Read"}}}}}, {"ids", {501}}},
                            Json{{"request", {{"method", "fs/read_text_file"}, {"params", Json::object()}}},
                                 {"id", 502},
                                 {"wait", true}},
                            highlight_reply_chunk(R"(好的：[{"id":"c1",)"), highlight_reply_chunk(R"("phrases":["关键"]}])")})}});
    const Result<Json> document = highlight();
    ASSERT_TRUE(document.ok()) << document.error().full_text();
    EXPECT_EQ((*document)["timeline"]["captions"][0]["highlights"], Json::array({"关键"}));
    EXPECT_EQ((*document)["lastAction"], "自动画重点");

    const testing::FakeAcpLog seen = log();
    ASSERT_EQ(seen.starts.size(), 1u);
    EXPECT_EQ(seen.starts[0]["cwd"], folder.string());
    EXPECT_EQ(seen.starts[0]["env"]["VANTREL_PROJECT"], testing::kProjectId);
    EXPECT_EQ(seen.starts[0]["env"]["VANTREL_AGENT_KIND"], "codex");
    EXPECT_FALSE(seen.starts[0]["env"].contains("VANTREL_AGENT_REQUEST_ID"));
    // Three requests, the answers to 501 and 502, then session/delete make six. The client numbers
    // its own requests 1 to 4 and returns the agent's ids unchanged.
    ASSERT_EQ(seen.received.size(), 6u);
    // An exact text comparison: member order and the version in clientInfo both count.
    EXPECT_EQ(seen.received[0],
              R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":1,"clientCapabilities":{},)"
              R"("clientInfo":{"name":"vantrel","version":"0.10.15"}}})");
    EXPECT_EQ(seen.received[1], R"({"jsonrpc":"2.0","id":2,"method":"session/new","params":{"cwd":)" +
                                    to_compact_json(Json(folder.string())) + R"(,"mcpServers":[]}})");
    const Json prompt = parse_json(seen.received[2]).value();
    EXPECT_EQ(prompt["id"], 3);
    EXPECT_EQ(prompt["params"]["sessionId"], "fake-session");
    const std::string text = prompt["params"]["prompt"][0]["text"];
    // The end of the prompt is pinned: one "id: text" line per caption, a blank line, then the
    // instruction. The wording before the captions is not checked here.
    EXPECT_TRUE(text.ends_with("\nc1: 这是关键的一句\nc2: 第二句\n\n" + std::string(kInstruction))) << text;
    EXPECT_EQ(seen.received[3], R"({"jsonrpc":"2.0","id":501,"result":{"outcome":{"outcome":"cancelled"}}})");
    EXPECT_EQ(seen.received[4],
              R"({"jsonrpc":"2.0","id":502,"error":{"code":-32601,"message":"Client capability not supported"}})");
    EXPECT_EQ(seen.received[5], R"({"jsonrpc":"2.0","id":4,"method":"session/delete","params":{"sessionId":"fake-session"}})");
    EXPECT_TRUE(agents_gone());
}

TEST_F(AgentCaptionHighlights, FailuresOfTheExchange) {
    // expected is the error message, or "ok" where highlights must be stored.
    struct Case {
        const char* name;
        Json scenario;
        std::string expected;
        HighlightTimings timings = {};
    };
    const Json no_delete_answer = Json::array({Json{{"noAnswer", true}}});
    // Several rows turn on a detail: the last stderr line is quoted ("please log in", not
    // "first"), a reply of blanks counts as empty, and "[]" parses but holds no highlight to
    // store. The two timed rows shorten the waits: a 5000 ms sleep against a 200 ms deadline
    // fails, while 100 ms without an answer to session/delete still ends in success.
    const std::vector<Case> cases{
        {"an early exit", steps("session/prompt", {Json{{"stderr", "first\nplease log in\n"}}, Json{{"exit", 3}}}),
         "ACP 进程提前退出：please log in"},
        {"a cancelled prompt",
         steps("session/prompt", {highlight_reply_chunk("[]"), Json{{"result", {{"stopReason", "cancelled"}}}}}), "Agent 已停止"},
        {"an empty reply", steps("session/prompt", {highlight_reply_chunk(" \n ")}), "Agent 未返回内容"},
        {"an answer without highlights", steps("session/prompt", {highlight_reply_chunk("[]")}), "模型未返回有效重点，请重试"},
        {"another protocol", steps("initialize", {Json{{"result", {{"protocolVersion", 2}}}}}), "不支持的 ACP 协议版本"},
        {"a refused session", steps("session/new", {Json{{"error", {{"code", -32000}, {"message", "auth"}}}}}),
         R"(ACP: {"code":-32000,"message":"auth"})"},
        {"a session without an id", steps("session/new", {Json{{"result", Json::object()}}}), "缺少字段 sessionId"},
        {"output that is not JSON", steps("session/prompt", {Json{{"raw", "not json\n"}}}), "ACP 输出不是合法 JSON"},
        {"a prompt past its deadline", steps("session/prompt", {Json{{"sleepMs", 5000}}}),
         "ACP session/prompt 超时，请检查 Agent 登录和连接", HighlightTimings{.prompt_deadline = 200ms}},
        {"a session/delete that never answers is not waited for",
         Json{{"initialize", offering_delete()}, {"session/delete", no_delete_answer},
              {"session/prompt", Json::array({highlight_reply_chunk(R"([{"id":"c2","phrases":["二句"]}])")})}},
         "ok", HighlightTimings{.delete_wait = 100ms}},
    };
    // The rows share one project and one log. The single row that succeeds has to stay last, or
    // the stored document would change under the rows after it.
    for (const Case& c : cases) {
        play(c.scenario);
        const Result<Json> outcome = highlight(c.timings);
        EXPECT_EQ(outcome.ok() ? std::string("ok") : outcome.error().message(), c.expected) << c.name;
        EXPECT_TRUE(agents_gone()) << c.name;
    }
    const Json stored_now = testing::read_stored_document(folder);
    EXPECT_EQ(stored_now["timeline"]["captions"][1]["highlights"], Json::array({"二句"})) << "only the last case stores";
    EXPECT_TRUE(json_values_equal(stored_now["revision"], Json(2u)));
}

TEST_F(AgentCaptionHighlights, FailuresBeforeTheExchange) {
    testing::write_text(home.root() / "not-a-program", "plain text");
    testing::write_text(home.data_dir() / "settings.json",
                        to_compact_json(Json{{"codexAcpPath", (home.root() / "not-a-program").string()}}));
    const Result<Json> unstarted = highlight();
    ASSERT_FALSE(unstarted.ok());
    EXPECT_EQ(unstarted.error().message(), "启动 ACP 失败");

    // The settings still name the unusable program, yet the error is about length: the message is
    // measured before a start is tried. One caption of 48,000 characters plus the surrounding
    // prompt is over the limit.
    testing::write_captioned_project(home, Json::array({testing::caption_entry("c1", std::string(48'000, 'x'))}));
    EXPECT_EQ(highlight().error().message(), "消息为空或过长");
    EXPECT_TRUE(log().starts.empty());
}

}  // namespace
}  // namespace vantrel::agent
