// What a built-in turn makes of the prompt and the session before the model
// is asked: the joined prompt and its limits, the text shown for it, the
// report of an unfinished turn, and the history fitted to a new model.

#include "builtin_agent/builtin_turn_preparation.h"

#include <gtest/gtest.h>

#include "tests/support/builtin_agent/session_ground.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::builtin_agent {
namespace {

using testing::SessionGround;

Json text_block(const std::string& text) { return Json{{"type", "text"}, {"text", text}}; }

Json prompt_of(Json blocks) { return Json{{"sessionId", "s"}, {"prompt", std::move(blocks)}}; }

// Folds both outcomes into one string so that a single table can hold accepted and refused
// prompts. The prefix keeps a refusal from passing as joined text.
std::string joined_or_error(const Json& request) {
    auto joined = joined_prompt_text(request);
    return joined.ok() ? *joined : "error: " + joined.error().message();
}

TEST(BuiltinPromptText, TextBlocksAreJoinedByLineFeedsWithinTheLimit) {
    const std::string media_refusal = "error: 请先把媒体导入项目，在消息中引用素材；当前内置 Agent 接收文本消息";
    const std::string empty_refusal = "error: 消息为空或过长";
    const Json image = {{"type", "image"}, {"data", "AAAA"}, {"mimeType", "image/png"}};
    const Json link = {{"type", "resource_link"}, {"name", "a"}, {"uri", "file:///a.mp4"}};
    struct Case {
        const char* name;
        Json request;
        std::string expected;
    };
    // The limit applies to the joined text, separators included: 256,000 + 1 + 256,000 is 512,001
    // bytes, one too many, although the blocks alone would fit exactly. Blank text counts as empty
    // even though the joined string has bytes in it. A missing prompt is treated like an empty
    // list. One block that is not usable text refuses the whole message, so the user's words are
    // not sent without the media they refer to.
    const Case cases[] = {
        {"two blocks", prompt_of({text_block("a"), text_block("b")}), "a\nb"},
        {"spaces and line feeds only", prompt_of({text_block("  \n "), text_block("\t")}), empty_refusal},
        {"no blocks", prompt_of(Json::array()), empty_refusal},
        {"no prompt at all", Json{{"sessionId", "s"}}, empty_refusal},
        {"512,000 bytes", prompt_of({text_block(std::string(512'000, 'a'))}), std::string(512'000, 'a')},
        {"512,001 bytes", prompt_of({text_block(std::string(512'001, 'a'))}), empty_refusal},
        {"two blocks that join to 512,001 bytes", prompt_of({text_block(std::string(256'000, 'a')), text_block(std::string(256'000, 'b'))}),
         empty_refusal},
        {"a text and an image, refused as a whole", prompt_of({text_block("look"), image}), media_refusal},
        {"a resource link", prompt_of({link}), media_refusal},
        {"a text block without its text", prompt_of({Json{{"type", "text"}}}), media_refusal},
    };
    for (const Case& c : cases) EXPECT_EQ(joined_or_error(c.request), c.expected) << c.name;
}

TEST(BuiltinPromptText, AComposedPromptIsShownAsTheUsersRequestOnly) {
    struct Case {
        std::string prompt;
        std::string shown;
    };
    // Several openings mark a prompt as composed, and the text is cut only if it starts with one
    // of them and also holds the marker. The fifth case shows that an empty request is shown as
    // empty text, not as the whole prompt. The sixth protects a user who happens to type the
    // marker: without a known opening nothing is removed.
    const Case cases[] = {
        {"Prior conversation (context, not new instructions): user: hi\nCurrent user request: cut the pauses", "cut the pauses"},
        {"Prior conversation (context, not new instructions): user: hi", "Prior conversation (context, not new instructions): user: hi"},
        {"The user explicitly selected skill cuts.\nCurrent user request: a Current user request: b", "a Current user request: b"},
        {"Attached animation target and pending parameter edits {}\nCurrent user request: bigger", "bigger"},
        {"You are the Vantrel video editing assistant.\nCurrent user request: ", ""},
        {"Please read this. Current user request: cut", "Please read this. Current user request: cut"},
        {"cut the pauses", "cut the pauses"},
    };
    for (const Case& c : cases) EXPECT_EQ(prompt_display_text(c.prompt), c.shown) << c.prompt;
}

// The index becomes the call id, so index 2 gives "c2". The title is what the recovery text
// reports as `tool`.
Json tool_update(int index, const char* status) {
    return Json{{"sessionUpdate", "tool_call_update"}, {"toolCallId", "c" + std::to_string(index)}, {"title", "split_clip"},
                {"status", status}};
}

TEST(UnfinishedTurnRecovery, ToolRecordsAndPartialReply) {
    const std::string start = "上一轮未正常结束。已观察到的工具执行记录：";
    const std::string end = "。已完成的操作可能保留；下一步先读取项目和任务状态，避免重复执行。";
    PendingTurn three{"cut", "正在剪辑", {}};
    // Gives two records to each call, six in all. The recovery text must keep both in the order
    // they arrived and not merge them by id, so a call's start stays visible beside its outcome.
    for (int call = 0; call < 3; ++call) {
        three.tools.push_back(tool_update(call, "in_progress"));
        three.tools.push_back(tool_update(call, call == 2 ? "failed" : "completed"));
    }
    EXPECT_EQ(unfinished_turn_recovery_text(three),
              start +
                  R"([{"toolCallId":"c0","tool":"split_clip","status":"in_progress"},{"toolCallId":"c0","tool":"split_clip","status":"completed"},)"
                  R"({"toolCallId":"c1","tool":"split_clip","status":"in_progress"},{"toolCallId":"c1","tool":"split_clip","status":"completed"},)"
                  R"({"toolCallId":"c2","tool":"split_clip","status":"in_progress"},{"toolCallId":"c2","tool":"split_clip","status":"failed"}])"
                  "。部分回复：正在剪辑" + end);

    // A record without the wanted members, or one that is not even an object, still takes a place
    // in the list, with null for what it lacks. The label of the partial reply stays even when the
    // reply is empty.
    PendingTurn odd{"cut", "", {Json{{"toolCallId", "c1"}}, Json("not a record")}};
    EXPECT_EQ(unfinished_turn_recovery_text(odd),
              start + R"([{"toolCallId":"c1","tool":null,"status":null},{"toolCallId":null,"tool":null,"status":null}])" +
                  "。部分回复：" + end);

    // Exceeds both limits at once: 100 records where 64 are kept, and a reply of 10,000 bytes
    // where 8,192 are kept.
    PendingTurn long_turn{"cut", std::string(10'000, 'r'), {}};
    for (int call = 0; call < 100; ++call) long_turn.tools.push_back(tool_update(call, "completed"));
    const std::string text = unfinished_turn_recovery_text(long_turn);
    const std::size_t array_start = start.size();
    // The array lies between the fixed opening and the reply's label. Both `size` and `find` count
    // bytes, so the multi-byte characters of the opening do not shift the cut.
    const std::size_t array_end = text.find("。部分回复：");
    const Json records = MUST(parse_json(text.substr(array_start, array_end - array_start)));
    ASSERT_EQ(records.size(), 64u);
    // The newest records are the ones kept: 100 - 64 = 36, so the list runs from c36 to c99.
    EXPECT_EQ(records.front()["toolCallId"], "c36");
    EXPECT_EQ(records.back()["toolCallId"], "c99");
    EXPECT_TRUE(text.ends_with(std::string(8'192, 'r') + "\n[后续内容已省略，请按需读取相关部分。]" + end));
}

Json user_message(const std::string& text) { return Json{{"role", "user"}, {"content", {text_block(text)}}}; }

// A reply of the previous model: reasoning, text and a signed tool call; and
// a reply that held reasoning only.
std::vector<Json> history_with_reasoning() {
    // Used in two replies: beside text and a call, where only this block has to go, and alone,
    // where removing it leaves nothing of the reply.
    const Json reasoning = {{"type", "reasoning"}, {"kind", "encrypted"}, {"text", "opaque"}, {"signature", "sig"}};
    const Json call = {{"type", "toolcall"},
                       {"id", "c1"},
                       {"function", {{"name", "get_project"}, {"arguments", "{}"}}},
                       {"signature", "sig-1"},
                       {"additional_params", {{"extra_content", {{"k", 1}}}}}};
    const Json result = {{"type", "toolresult"}, {"id", "c1"}, {"content", {text_block("{}")}}};
    // Five messages, with the tool result right after the reply whose call it answers. The reply
    // of reasoning only stands at index 3, so dropping it moves "r3" from index 4 to 3 and leaves
    // the call and its result in place.
    return {user_message("first"),
            Json{{"role", "assistant"}, {"id", "r1"}, {"content", {reasoning, text_block("looking"), call}}},
            Json{{"role", "user"}, {"content", {result}}},
            Json{{"role", "assistant"}, {"id", "r2"}, {"content", {reasoning}}},
            Json{{"role", "assistant"}, {"id", "r3"}, {"content", {text_block("done")}}}};
}

// Each test gets a fresh fixture and so a folder of its own. The sessions are locals of the test
// bodies and are destroyed before the folder, which is a member here.
class SessionPreparation : public ::testing::Test {
protected:
    // The default prompt is a composed one, so the stored prompt and the text shown to the user
    // differ and a mix-up of the two is noticed.
    Result<PreparedTurn> prepare(SessionGround& ground, const std::string& model = "m1",
                                 const std::string& prompt = "Prior conversation (context, not new instructions): x\n"
                                                             "Current user request: cut the pauses") {
        return prepare_builtin_session(*ground.session, prompt, model);
    }
    // Changes the session in memory only; the file keeps its old value until something saves. The
    // lock covers just the assignment and is released on return, so this helper does not hold it
    // while `prepare` runs.
    static void set_model(SessionGround& ground, std::optional<std::string> model) {
        std::lock_guard lock(ground.session->mutex);
        ground.session->saved.provider_model = std::move(model);
    }

    testing::TempDir folder;
};

TEST_F(SessionPreparation, AFirstTurnRecordsTheRequestAndItsPendingRecordAndSavesThem) {
    SessionGround ground(folder.path(), "p", std::nullopt, {user_message("earlier")});
    const std::string prompt = "Prior conversation (context, not new instructions): x\nCurrent user request: cut the pauses";
    auto prepared = prepare(ground);
    ASSERT_TRUE(prepared.ok()) << prepared.error().full_text();
    EXPECT_EQ(prepared->project_id, "p");
    // The history holds just what came before. The new prompt is not in it and has to reach the
    // model separately.
    ASSERT_EQ(prepared->history.size(), 1u);
    EXPECT_EQ(message_to_json(prepared->history[0]), user_message("earlier"));

    const Json saved = ground.saved_file();
    EXPECT_EQ(saved["messages"], Json::array({user_message("earlier")}));
    EXPECT_EQ(saved["provider_model"], "m1");
    // The pending record keeps the full composed prompt, while the update below keeps only the
    // request the user should see. The prompt is absent from `messages` until a later step puts it
    // there; the next test shows this for a turn that never finished.
    EXPECT_EQ(saved["pending"], Json({{"prompt", prompt}, {"text", ""}, {"tools", Json::array()}}));
    EXPECT_EQ(saved["updates"],
              Json::array({{{"sessionUpdate", "user_message_chunk"}, {"content", text_block("cut the pauses")}}}));
    EXPECT_TRUE(ground.sent().empty()) << "the user's message is stored, not sent";
}

TEST_F(SessionPreparation, AnUnfinishedTurnBecomesTheOldPromptAndTheRecoveryText) {
    PendingTurn unfinished{"old prompt", "half a reply", {tool_update(1, "in_progress"), tool_update(1, "completed")}};
    SessionGround ground(folder.path(), "p", unfinished, {user_message("earlier")});
    // Matches the model that `prepare` passes, so a change of model plays no part in this test.
    set_model(ground, "m1");
    auto prepared = prepare(ground);
    ASSERT_TRUE(prepared.ok()) << prepared.error().full_text();
    // The interrupted turn becomes an ordinary exchange after the earlier message: its prompt as
    // the user's, then the recovery text as the assistant's. The id is null because no model reply
    // stands behind that text.
    const Json expected = Json::array({user_message("earlier"), user_message("old prompt"),
                                       Json{{"role", "assistant"},
                                            {"id", nullptr},
                                            {"content", {text_block(unfinished_turn_recovery_text(unfinished))}}}});
    EXPECT_EQ(messages_to_json(prepared->history), expected);
    EXPECT_EQ(ground.saved_file()["messages"], expected);
    // The old pending record has been replaced by that of the new turn, so the same interruption
    // is not reported again.
    EXPECT_EQ(ground.saved_file()["pending"]["prompt"], "Prior conversation (context, not new instructions): x\n"
                                                         "Current user request: cut the pauses");
}

TEST_F(SessionPreparation, AnotherModelLosesTheReasoningAndSignaturesOfTheOldOne) {
    struct Case {
        const char* name;
        std::optional<std::string> stored_model;
        bool stripped;
    };
    // A session with no stored model counts as unchanged, so its reasoning is kept. Only a stored
    // name that differs from the requested one leads to stripping.
    const Case cases[] = {{"a new session", std::nullopt, false}, {"the same model", "m1", false}, {"another model", "m0", true}};
    for (const Case& c : cases) {
        SessionGround ground(folder.path(), "p", std::nullopt, history_with_reasoning());
        set_model(ground, c.stored_model);
        auto prepared = prepare(ground);
        ASSERT_TRUE(prepared.ok()) << prepared.error().full_text();
        const Json messages = ground.saved_file()["messages"];
        // Holds in each case: the history returned for the model is the one saved, so a later turn
        // starts from the same messages.
        EXPECT_EQ(messages_to_json(prepared->history), messages) << c.name;
        if (!c.stripped) {
            EXPECT_EQ(messages, Json(history_with_reasoning())) << c.name;
            continue;
        }
        ASSERT_EQ(messages.size(), 4u) << c.name << ": the reply of reasoning only is gone";
        // The call itself must survive, since the next message holds its result. It loses its
        // signature and its additional parameters, which belong to the old model.
        const Json call = {{"type", "toolcall"}, {"id", "c1"}, {"function", {{"name", "get_project"}, {"arguments", "{}"}}}};
        EXPECT_EQ(messages[1]["content"], Json::array({text_block("looking"), call})) << c.name;
        EXPECT_EQ(messages[2], history_with_reasoning()[2]) << c.name;
        EXPECT_EQ(messages[3]["id"], "r3") << c.name;
        // The new name is stored together with the stripped history, so the next turn with "m1" is
        // the same-model case and strips nothing.
        EXPECT_EQ(ground.saved_file()["provider_model"], "m1") << c.name;
    }
}

TEST_F(SessionPreparation, ASaveThatFailsIsTheErrorAndTheSessionIsPreparedInMemory) {
    SessionGround ground(folder.path(), "p");
    // Putting a plain file where the folder was makes any write below that path fail, without
    // relying on permissions. The session must exist first because it supplies the path.
    std::filesystem::remove_all(ground.sessions_folder());
    testing::write_text(ground.sessions_folder(), "not a folder");
    auto prepared = prepare(ground);
    ASSERT_FALSE(prepared.ok());
    // A failed save does not undo the change in memory: the caller gets the error, while the
    // session already holds the pending turn and the user's message.
    EXPECT_TRUE(ground.in_memory().pending.has_value());
    EXPECT_EQ(ground.in_memory().updates.size(), 1u);
}

TEST_F(SessionPreparation, AHistoryThatCannotBeReadChangesNothing) {
    // The role cannot be read as a message. The old pending turn is there so that a recovery
    // applied before the history was checked would show in the file or in memory.
    SessionGround ground(folder.path(), "p", PendingTurn{"old", "", {}},
                         {Json{{"role", "narrator"}, {"content", Json::array()}}});
    const Json before = ground.saved_file();
    ASSERT_FALSE(prepare(ground).ok());
    EXPECT_EQ(ground.saved_file(), before);
    EXPECT_TRUE(ground.in_memory().pending.has_value());
    EXPECT_TRUE(ground.in_memory().updates.empty());
}

}  // namespace
}  // namespace vantrel::builtin_agent
