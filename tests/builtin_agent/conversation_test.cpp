// The stored form of the conversation: every kind of message and item comes
// back from JSON as it was written, absent members stay absent, and damaged
// records are refused instead of losing parts.

#include "builtin_agent/conversation.h"

#include <gtest/gtest.h>

namespace vantrel::builtin_agent {
namespace {

// Every member of every kind, with and without its optional members.
Json every_kind() {
    // The tests below reach into this list by position and compare it as text, so the order of the
    // items and of the members inside a record both matter. In the user message the url image sits
    // at 2 and the tool results at 6 and 7; in the first assistant message the call "t1" sits at
    // 4. An item inserted before one of these shifts the indexes the tests use.
    return MUST(parse_json(R"([
      {"role":"system","content":"rules"},
      {"role":"user","content":[
        {"type":"text","text":"cut the pauses"},
        {"type":"image","data":"iVBORw0KGgo=","media_type":"image/png","detail":"low","additional_params":{"x":1}},
        {"type":"image","data":"https://example.test/a.jpg","format":"url"},
        {"type":"audio","data":"AAAA","media_type":"audio/wav"},
        {"type":"video","data":"https://example.test/v.mp4","format":"url"},
        {"type":"document","data":"JVBERi0=","media_type":"application/pdf"},
        {"type":"toolresult","id":"t1","call_id":"call_1","content":[
          {"type":"text","text":"ok"},
          {"type":"image","data":"R0lGOD==","media_type":"image/gif"},
          {"type":"json","json":{"a":[1,2.5,-3]}}]},
        {"type":"toolresult","id":"t2","content":[]}]},
      {"role":"assistant","id":"gen-1","content":[
        {"type":"reasoning","kind":"text","text":"thinking","id":"r1","signature":"sig","format":"anthropic-claude-v1"},
        {"type":"reasoning","kind":"summary","text":"short"},
        {"type":"reasoning","kind":"encrypted","text":"b64blob"},
        {"type":"text","text":"I will look."},
        {"type":"toolcall","id":"t1","call_id":"call_1","function":{"name":"get_project","arguments":"{\"projectId\":\"p\"}"},
         "signature":"s","additional_params":{"extra_content":{"google":{}}}},
        {"type":"toolcall","id":"t2","function":{"name":"search_assets","arguments":"not json"}},
        {"type":"image","data":"iVBORw0KGgo=","media_type":"image/png"}]},
      {"role":"assistant","id":null,"content":[]}
    ])"));
}

// Goes from JSON to messages and back, then looks at a few parsed values, because a round trip
// alone would not show a value that was read into the wrong member.
TEST(ConversationForm, EveryKindComesBackAsWritten) {
    const Json stored = every_kind();
    const auto messages = messages_from_json(stored);
    ASSERT_TRUE(messages.ok()) << messages.error().full_text();
    ASSERT_EQ(messages->size(), 4u);
    // The text form pins down member order as well as values. The last message is stored with
    // "id":null, so an assistant message without an id has to be written with a null, not with the
    // member left out.
    EXPECT_EQ(to_compact_json(messages_to_json(*messages)), to_compact_json(stored));

    const auto& user = std::get<UserMessage>(messages->at(1));
    const auto& result = std::get<ToolResult>(user.content.at(6));
    // wire_id() prefers the call_id, "call_1" for the result stored as "t1", and falls back to the
    // id, "t2", when there is no call_id.
    EXPECT_EQ(result.wire_id(), "call_1");
    EXPECT_EQ(std::get<ToolResult>(user.content.at(7)).wire_id(), "t2");
    EXPECT_EQ(std::get<ImageContent>(user.content.at(2)).format, MediaFormat::url);
    const auto& call = std::get<ToolCall>(std::get<AssistantMessage>(messages->at(2)).content.at(4));
    // The arguments stay a string with just the JSON escaping undone. They are not parsed on
    // reading, which is why the "not json" of the next call survives the round trip too.
    EXPECT_EQ(call.function.arguments, R"({"projectId":"p"})");
    EXPECT_FALSE(std::get<AssistantMessage>(messages->at(3)).id.has_value());
}

TEST(ConversationForm, RealUserTurnsAreThoseWithMoreThanToolResults) {
    const auto messages = MUST(messages_from_json(every_kind()));
    EXPECT_FALSE(is_real_user_turn(messages[0]));
    EXPECT_TRUE(is_real_user_turn(messages[1]));
    EXPECT_FALSE(is_real_user_turn(messages[2]));
    // A message holding nothing but a tool result does not open a turn, and neither does one with
    // no content at all.
    EXPECT_FALSE(is_real_user_turn(Message(UserMessage{{ToolResult{.id = "t"}}})));
    EXPECT_FALSE(is_real_user_turn(Message(UserMessage{})));
}

TEST(ConversationForm, ImageJsonFormLeavesOutWhatIsAbsent) {
    EXPECT_EQ(to_compact_json(image_json_form({.data = "QQ=="})), R"({"data":"QQ=="})");
    EXPECT_EQ(to_compact_json(image_json_form(
                  {.data = "QQ==", .media_type = "image/png", .detail = "high", .additional_params = Json{{"k", 1}}})),
              R"({"data":"QQ==","media_type":"image/png","detail":"high","additional_params":{"k":1}})");
}

// These texts are all valid JSON, so MUST passes and the refusal comes from message_from_json.
// They cover an unknown role, item type, format and reasoning kind, a missing text, audio inside a
// tool result, and members of the wrong JSON type, such as arguments given as an object instead of
// a string.
TEST(ConversationForm, DamagedRecordsAreRefused) {
    const char* cases[] = {
        R"({"role":"tool","content":"x"})",
        R"({"role":"system","content":["x"]})",
        R"({"role":"user","content":"x"})",
        R"({"role":"user","content":[{"type":"sticker"}]})",
        R"({"role":"user","content":[{"type":"text"}]})",
        R"({"role":"user","content":[{"type":"image","data":"x","format":"ftp"}]})",
        R"({"role":"user","content":[{"type":"toolresult","id":"t","content":[{"type":"audio","data":"x"}]}]})",
        R"({"role":"assistant","id":3,"content":[]})",
        R"({"role":"assistant","content":[{"type":"toolcall","id":"t","function":{"name":"n","arguments":{}}}]})",
        R"({"role":"assistant","content":[{"type":"reasoning","kind":"redacted","text":""}]})",
        R"("text")",
    };
    for (const char* text : cases) {
        const auto read = message_from_json(MUST(parse_json(text)));
        ASSERT_FALSE(read.ok()) << text;
        EXPECT_EQ(read.error().message(), "会话消息无效") << text;
    }
    // The list reader wants an array; an empty object is not taken for an empty conversation.
    EXPECT_FALSE(messages_from_json(Json::object()).ok());
}

}  // namespace
}  // namespace vantrel::builtin_agent
