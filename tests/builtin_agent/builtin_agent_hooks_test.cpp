// The built-in turn's progress hooks against a real session file and an ACP
// connection writing to a file: what each record holds, that a tool step is
// on disk before the client hears of it, and when a hook stops the run.

#include "builtin_agent/builtin_agent_hooks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "tests/support/builtin_agent/session_ground.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::builtin_agent {
namespace {

using testing::SessionGround;

// The prompt is set while the reply text and the tool records start empty, so whatever a test
// finds in those two came from the hooks.
PendingTurn fresh_pending() { return PendingTurn{"看看项目", "", {}}; }

Json text_content(const std::string& text) { return Json{{"type", "text"}, {"text", text}}; }

// Keys come back in the order the object iterates them. The expected lists below are not
// alphabetical, so these checks depend on Json keeping its members in insertion order.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// Drives one hook to its end on the calling thread. An empty optional means the run goes on, and a
// string is the reason it must stop.
std::optional<std::string> run(Task<std::optional<std::string>> hook) { return block_on(std::move(hook)); }

TEST(ToolCallRecords, TheArgumentsAreReadAsJsonOrGiveNull) {
    struct Case {
        const char* arguments;
        Json raw_input;
    };
    // Text that does not parse, the empty string included, gives null instead of an error. Any
    // valid JSON is kept as it is: "[1, 2]" stays an array although tool arguments are normally an
    // object.
    const Case cases[] = {
        {R"({"projectId": "p"})", Json{{"projectId", "p"}}},
        {"abc", nullptr},
        {"", nullptr},
        {"[1, 2]", Json::array({1, 2})},
    };
    for (const Case& c : cases) EXPECT_EQ(tool_call_update_record("get_project", "c1", c.arguments)["rawInput"], c.raw_input) << c.arguments;

    const Json record = tool_call_update_record("split_clip", "call-7", "{}");
    EXPECT_EQ(keys_of(record),
              (std::vector<std::string>{"sessionUpdate", "toolCallId", "title", "kind", "_meta", "status", "rawInput"}));
    EXPECT_EQ(record["sessionUpdate"], "tool_call");
    EXPECT_EQ(record["toolCallId"], "call-7");
    EXPECT_EQ(record["title"], "split_clip");
    EXPECT_EQ(record["kind"], "other");
    EXPECT_EQ(record["_meta"], Json({{"ai.vantrel/toolName", "split_clip"}}));
    EXPECT_EQ(record["status"], "in_progress");
}

TEST(ToolResultRecords, RawOutputStatusAndContentFollowTheOutcome) {
    const Json image = {{"type", "image"}, {"data", "iVBORw0KGgo="}, {"mimeType", "image/png"}};
    struct Case {
        const char* name;
        ToolOutcome outcome;
        Json raw_output;
        const char* status;
    };
    // With a usable MCP result, `rawOutput` holds that result's known members. Otherwise it is a
    // single text block built from the error or the output. The status is "failed" when the call
    // has an error or the result has `isError` true, and "completed" in the other cases.
    const Case cases[] = {
        {"an MCP result marked as an error, kept whole",
         {.output = "bad frame", .mcp_result = Json{{"content", {text_content("bad frame"), image}}, {"isError", true}}},
         Json{{"content", {text_content("bad frame"), image}}, {"isError", true}},
         "failed"},
        {"a call that failed before the tool server",
         {.error = "MCP 服务已断开"},
         Json{{"content", {text_content("MCP 服务已断开")}}},
         "failed"},
        {"structured content without _meta",
         {.output = "{}", .mcp_result = Json{{"content", {text_content("{}")}}, {"structuredContent", {{"a", 1}}}, {"isError", false}}},
         Json{{"content", {text_content("{}")}}, {"structuredContent", {{"a", 1}}}, {"isError", false}},
         "completed"},
        {"the protocol's order, members it does not know dropped",
         {.output = "ok", .mcp_result = Json{{"_meta", {{"m", 1}}}, {"extra", 2}, {"isError", false}, {"content", {text_content("ok")}}}},
         Json{{"content", {text_content("ok")}}, {"isError", false}, {"_meta", {{"m", 1}}}},
         "completed"},
        {"an output without an MCP result", {.output = "done"}, Json{{"content", {text_content("done")}}}, "completed"},
        {"an MCP result whose content is not a list",
         {.output = "odd", .mcp_result = Json{{"content", "odd"}}},
         Json{{"content", {text_content("odd")}}},
         "completed"},
    };
    for (const Case& c : cases) {
        const Json record = tool_result_update_record("inspect_frame", "c9", c.outcome);
        // Unlike the record for the call, a result carries no `kind` and no `rawInput`. The client
        // matches the two through `toolCallId`.
        EXPECT_EQ(keys_of(record), (std::vector<std::string>{"sessionUpdate", "toolCallId", "title", "_meta", "status",
                                                             "rawOutput", "content"}))
            << c.name;
        EXPECT_EQ(record["sessionUpdate"], "tool_call_update") << c.name;
        EXPECT_EQ(record["title"], "inspect_frame") << c.name;
        // Comparing the serialised text makes member order count. One case passes `_meta`,
        // `extra`, `isError`, `content` and must get back `content`, `isError`, `_meta`.
        EXPECT_EQ(to_compact_json(record["rawOutput"]), to_compact_json(c.raw_output)) << c.name;
        EXPECT_EQ(record["status"], c.status) << c.name;
        Json wrapped = Json::array();
        // The expected `content` is built from the expected raw output, so both must list the same
        // blocks in the same order. The first case gives two entries, the text and then the image,
        // each wrapped in an object of type "content".
        for (const Json& block : c.raw_output["content"]) wrapped.push_back(Json{{"type", "content"}, {"content", block}});
        EXPECT_EQ(record["content"], wrapped) << c.name;
    }
}

class BuiltinAgentHooksTest : public ::testing::Test {
protected:
    // Declaration order matters here: `ground` is built from the folder's path and `hooks` from
    // the connection and session in `ground`. They are destroyed in reverse, so the folder
    // outlives both.
    testing::TempDir folder;
    SessionGround ground{folder.path(), "p", fresh_pending()};
    BuiltinAgentHooks hooks{ground.connection, ground.session};
};

// Both places are read once the hook has returned, and must hold the same record. The order of
// saving and sending shows in the failure tests further down: a failed save sends nothing, while a
// failed send leaves the step saved.
TEST_F(BuiltinAgentHooksTest, EachToolStepIsOnDiskBeforeTheClientHearsOfIt) {
    ASSERT_EQ(run(hooks.on_tool_call("get_project", "c1", R"({"projectId":"p"})")), std::nullopt);
    const Json call = tool_call_update_record("get_project", "c1", R"({"projectId":"p"})");
    EXPECT_EQ(ground.saved_file()["pending"]["tools"], Json::array({call}));
    EXPECT_EQ(ground.sent(), std::vector<Json>({Json{{"jsonrpc", "2.0"},
                                                     {"method", "session/update"},
                                                     {"params", {{"sessionId", testing::kGroundSessionId}, {"update", call}}}}}));

    const ToolOutcome outcome{.output = "{}", .mcp_result = Json{{"content", {text_content("{}")}}}};
    ASSERT_EQ(run(hooks.on_tool_result("get_project", "c1", outcome)), std::nullopt);
    const Json result = tool_result_update_record("get_project", "c1", outcome);
    // The result is appended after the call and does not replace it, so one finished tool step
    // takes two entries in the file, in the messages sent and in the session's updates.
    EXPECT_EQ(ground.saved_file()["pending"]["tools"], Json::array({call, result}));
    EXPECT_EQ(ground.sent_updates(), std::vector<Json>({call, result}));
    EXPECT_EQ(ground.in_memory().updates, std::vector<Json>({call, result}));
}

TEST_F(BuiltinAgentHooksTest, WithoutAPendingTurnAToolStepIsStillSaved) {
    {
        // The braces release the mutex before `record_tool_update` is called on the same session.
        std::lock_guard lock(ground.session->mutex);
        ground.session->saved.pending.reset();
        // This change exists only in memory. Finding "m2" in the file afterwards shows that the
        // session was written even though there was no pending turn to add the step to.
        ground.session->saved.provider_model = "m2";
    }
    ASSERT_TRUE(record_tool_update(*ground.session, Json{{"toolCallId", "c1"}}).ok());
    EXPECT_EQ(ground.saved_file()["pending"], nullptr);
    EXPECT_EQ(ground.saved_file()["provider_model"], "m2");
}

// The 300 pieces of 1,000 characters make 300,000 in all. The client gets 300 separate chunks, the
// stored updates hold one merged chunk with the full 300,000, and the pending text stops at
// 200,000.
TEST_F(BuiltinAgentHooksTest, AReplyIsSentPieceByPieceStoredMergedAndKeptPendingUpToItsLimit) {
    const std::string piece(1'000, 'x');
    for (int index = 0; index < 300; ++index) ASSERT_EQ(run(hooks.on_text_delta(piece)), std::nullopt) << index;
    const std::vector<Json> sent = ground.sent_updates();
    ASSERT_EQ(sent.size(), 300u);
    EXPECT_EQ(sent.back(), Json({{"sessionUpdate", "agent_message_chunk"}, {"content", text_content(piece)}}));
    const SavedSession memory = ground.in_memory();
    EXPECT_EQ(memory.pending->text.size(), 200'000u);
    ASSERT_EQ(memory.updates.size(), 1u);
    EXPECT_EQ(memory.updates[0]["content"]["text"].get<std::string>().size(), 300'000u);
    // Text never saves the session by itself.
    EXPECT_EQ(ground.saved_file()["pending"]["text"], "");
}

TEST_F(BuiltinAgentHooksTest, ASessionThatCannotBeWrittenStopsTheRunAndNothingIsSent) {
    // With a regular file where the folder should be, no session file can be created below that
    // path. Unlike removed write permission, this also stops a test run as root.
    std::filesystem::remove_all(ground.sessions_folder());
    testing::write_text(ground.sessions_folder(), "a file where the folder was");
    const std::optional<std::string> stop = run(hooks.on_tool_call("get_project", "c1", "{}"));
    ASSERT_TRUE(stop.has_value());
    // The expected text comes from a second save that fails in the same way, so the test does not
    // spell out a system message.
    EXPECT_EQ(*stop, save_builtin_session(*ground.session).error().message());
    EXPECT_TRUE(ground.sent().empty());
    // A step that could not be saved is left out of the updates in memory as well, which keeps
    // them in line with what the client was told.
    EXPECT_TRUE(ground.in_memory().updates.empty());

    // The tool's own error "E" is not the reason to stop. The stop text is again that of the
    // failed save.
    const std::optional<std::string> result_stop = run(hooks.on_tool_result("get_project", "c1", {.error = "E"}));
    EXPECT_EQ(result_stop, stop);
    EXPECT_TRUE(ground.sent().empty());
}

TEST_F(BuiltinAgentHooksTest, AClientThatIsGoneStopsTheRunWithTheWriteError) {
    int ends[2];
    // Once the read end is closed, a write to the other end fails with EPIPE, provided SIGPIPE is
    // ignored, since by default that signal ends the process. O_CLOEXEC keeps a child program from
    // holding the read end open.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    // Only the connection is replaced. The session is still the one in `ground`, so saves reach
    // the usual file while each send goes to the broken pipe.
    BuiltinAgentHooks orphaned(std::make_shared<AcpAgentConnection>(ends[1]), ground.session);
    const std::optional<std::string> text_stop = run(orphaned.on_text_delta("hi"));
    const std::optional<std::string> call_stop = run(orphaned.on_tool_call("get_project", "c1", "{}"));
    ::close(ends[1]);
    ASSERT_TRUE(text_stop.has_value());
    EXPECT_FALSE(text_stop->empty());
    EXPECT_EQ(call_stop, text_stop);
    // The step was saved before the send failed: the next turn reports it.
    EXPECT_EQ(ground.saved_file()["pending"]["tools"].size(), 1u);
}

}  // namespace
}  // namespace vantrel::builtin_agent
