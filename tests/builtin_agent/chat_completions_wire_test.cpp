// The chat-completions wire form without a network: the body a request
// becomes, the server-sent events read from arbitrary pieces, and the
// answers (whole or streamed) turned back into the conversation form.

#include <gtest/gtest.h>

#include "builtin_agent/chat_completion_answer.h"
#include "builtin_agent/chat_completions_body.h"
#include "builtin_agent/hosted_chat_model.h"
#include "builtin_agent/sse_reader.h"

namespace vantrel::builtin_agent {
namespace {

// One request carries the message and content kinds at once, and its whole body is compared as
// text, so member order, omissions and the placing of each part are all fixed by this test.
TEST(ChatCompletionsBody, EveryKindInItsWireForm) {
    // `model` is unset, so the fallback name is used. Two members are planted to collide: `model`
    // in the request's additional parameters and `id` in those of the tool call. Neither may
    // replace the value the body builds itself, while the members beside them are copied through.
    ModelRequest request{
        .preamble = "rules",
        .history =
            {SystemMessage{"more rules"},
             UserMessage{{TextContent{"look"}, ImageContent{.data = "QUJD", .media_type = "image/png", .detail = "low"},
                          ImageContent{.data = "https://example.test/a.jpg", .format = MediaFormat::url}}},
             AssistantMessage{"gen-1",
                              {Reasoning{.text = "hm", .signature = "s"}, Reasoning{.kind = Reasoning::Kind::encrypted, .text = "E"},
                               TextContent{"one"}, TextContent{"two"},
                               ToolCall{.id = "t1", .call_id = "c1", .function = {"get_project", R"({"a":1})"},
                                        .signature = "kept here only", .additional_params = Json{{"extra", 1}, {"id", "no"}}},
                               ImageContent{.data = "QUJD", .media_type = "image/png"}}},
             UserMessage{{ToolResult{.id = "t1", .call_id = "c1",
                                     .content = {TextContent{"a"}, ImageContent{.data = "QUJD", .media_type = "image/png"},
                                                 JsonContent{Json{{"b", 2}}}}},
                          ToolResult{.id = "t2", .content = {}}, TextContent{"and now?"}}},
             AssistantMessage{std::nullopt, {ToolCall{.id = "t3", .function = {"search_assets", "{}"}}}},
             AssistantMessage{std::nullopt, {ImageContent{.data = "QUJD", .media_type = "image/png"}}}},
        .tools = {{"get_project", "Reads the project.", Json{{"type", "object"}}}},
        .additional_params = Json{{"reasoning", {{"effort", "high"}}}, {"model", "not this"}, {"vantrel_request_id", "r"}}};
    const Json body = MUST(chat_completions_body(request, "fallback", CompletionMode::streaming));
    // The preamble comes first, before the history's own system message. A user message with tool
    // results splits: each result becomes a `tool` message, and the remaining text follows as a
    // user message. Result parts are joined by line feeds, with JSON written as text and the image
    // left out. A result without a call_id is sent under its id, as t2 shows. An assistant's
    // images are dropped, so the last message, which holds nothing else, disappears. A reply with
    // calls but no text has null content.
    EXPECT_EQ(to_compact_json(body),
              R"({"model":"fallback","messages":[)"
              R"({"role":"system","content":"rules"},{"role":"system","content":"more rules"},)"
              R"({"role":"user","content":[{"type":"text","text":"look"},)"
              R"({"type":"image_url","image_url":{"url":"data:image/png;base64,QUJD","detail":"low"}},)"
              R"({"type":"image_url","image_url":{"url":"https://example.test/a.jpg"}}]},)"
              R"({"role":"assistant","content":"one\ntwo","tool_calls":[{"id":"c1","type":"function",)"
              R"("function":{"name":"get_project","arguments":"{\"a\":1}"},"extra":1}],)"
              R"("reasoning_details":[{"type":"reasoning.text","text":"hm","signature":"s"},)"
              R"({"type":"reasoning.encrypted","data":"E"}]},)"
              R"({"role":"tool","tool_call_id":"c1","content":"a\n{\"b\":2}"},)"
              R"({"role":"tool","tool_call_id":"t2","content":""},)"
              R"({"role":"user","content":[{"type":"text","text":"and now?"}]},)"
              R"({"role":"assistant","content":null,"tool_calls":[{"id":"t3","type":"function",)"
              R"("function":{"name":"search_assets","arguments":"{}"}}]}],)"
              R"("tools":[{"type":"function","function":{"name":"get_project","description":"Reads the project.",)"
              R"("parameters":{"type":"object"}}}],"stream":true,"reasoning":{"effort":"high"},"vantrel_request_id":"r"})");

    // The same request is used again with its own model, which now wins over the fallback. With no
    // tools the `tools` member is left out altogether, not sent as an empty list, and the
    // additional parameters still come last.
    request.model = "chosen";
    request.tools.clear();
    request.history.clear();
    EXPECT_EQ(to_compact_json(MUST(chat_completions_body(request, "fallback", CompletionMode::one_shot))),
              R"({"model":"chosen","messages":[{"role":"system","content":"rules"}],"stream":false,)"
              R"("reasoning":{"effort":"high"},"vantrel_request_id":"r"})");
}

TEST(ChatCompletionsBody, WhatCannotBeSentIsRefused) {
    // An image given as data needs its media type to form the data URL; the image given by address
    // in the first test has none and is accepted. Other media are refused outright, not dropped,
    // so the user learns that the model would not have received them. Additional parameters must
    // be an object because their members are merged into the body.
    const struct {
        ModelRequest request;
        std::string message;
    } cases[] = {
        {{.history = {UserMessage{{ImageContent{.data = "QUJD"}}}}}, "图片缺少媒体类型，无法发送给模型"},
        {{.history = {UserMessage{{MediaContent{.kind = MediaContent::Kind::audio, .data = "QUJD"}}}}},
         "模型请求含有无法发送的媒体（音频、视频或文档）"},
        {{.additional_params = Json("text")}, "模型请求的附加参数必须是 JSON 对象"},
    };
    for (const auto& c : cases) {
        const auto body = chat_completions_body(c.request, "m", CompletionMode::one_shot);
        ASSERT_FALSE(body.ok()) << c.message;
        EXPECT_EQ(body.error().message(), c.message);
    }
}

TEST(ChatCompletionsUrl, JoinsWithOneSlash) {
    // The base may end in a slash or not; both forms must give the same address.
    EXPECT_EQ(chat_completions_url("https://c.test/api/agent/v1"), "https://c.test/api/agent/v1/chat/completions");
    EXPECT_EQ(chat_completions_url("https://c.test/api/agent/v1/"), "https://c.test/api/agent/v1/chat/completions");
}

// Feeds `stream` in pieces of `piece` bytes.
std::vector<std::string> events_of(std::string_view stream, std::size_t piece) {
    // One reader serves the whole stream, because an event cut between two pieces has to be
    // remembered from one feed to the next.
    SseReader reader;
    std::vector<std::string> events;
    // The last piece may be shorter, since `substr` stops at the end of the stream. With 10 bytes
    // in pieces of 3 the starts are 0, 3, 6 and 9, and the last piece is one byte.
    for (std::size_t at = 0; at < stream.size(); at += piece)
        for (std::string& event : MUST(reader.feed(stream.substr(at, piece)))) events.push_back(std::move(event));
    return events;
}

TEST(SseReader, EventsWhateverThePieces) {
    // A blank line ends an event. Lines starting with a colon are comments, and a single space
    // after `data:` is not part of the data. Several data lines in one event are joined by line
    // feeds. LF, CR and CRLF all end a line, even mixed in one stream. A bare `data` line gives an
    // event with empty text, but an event with no data line gives nothing. Data not yet followed
    // by a blank line is not delivered.
    const struct {
        std::string stream;
        std::vector<std::string> events;
    } cases[] = {
        {"data: {\"a\":1}\n\ndata: [DONE]\n\n", {"{\"a\":1}", "[DONE]"}},
        {": keep-alive\n\n: OPENROUTER PROCESSING\ndata: x\n\n", {"x"}},
        {"data: one\ndata: two\n\n", {"one\ntwo"}},
        {"data:tight\r\n\r\ndata: cr\r\rdata: mixed\r\n\n", {"tight", "cr", "mixed"}},
        {"event: message\nid: 7\nretry: 10\ndata: x\n\n", {"x"}},
        {"data\n\n", {""}},
        {"\n\nevent: only\n\n", {}},
        {"data: unfinished\n", {}},
    };
    // Pieces of one byte separate a CR from its LF and split each field name, while 1000 bytes
    // hold any of these streams whole. The events must be the same for each size.
    for (const auto& c : cases)
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1000}})
            EXPECT_EQ(events_of(c.stream, piece), c.events) << c.stream << " in pieces of " << piece;
}

TEST(SseReader, AnEndlessEventIsRefused) {
    SseReader reader;
    // 1 << 20 is 1,048,576 bytes without a line break, so the data line opened below never ends
    // and the reader has to keep everything it is given.
    const std::string piece(1 << 20, 'x');
    ASSERT_TRUE(reader.feed("data: ").ok());
    // Starts as a success so that the loop runs at all. The loop then stops at the first refusal,
    // which must come within 17 pieces, or 17,825,792 bytes.
    Result<std::vector<std::string>> fed = std::vector<std::string>{};
    for (int i = 0; i < 17 && fed.ok(); ++i) fed = reader.feed(piece);
    ASSERT_FALSE(fed.ok());
    EXPECT_EQ(fed.error().message(), "云服务响应无效");
}

std::vector<StreamItem> stream_items(const std::vector<std::string>& events) {
    // Holds the partial reasoning, text and calls between events. Nothing is called after the last
    // event, so the closing items must come from the events themselves.
    ChatStreamAccumulator answer;
    std::vector<StreamItem> items;
    for (const std::string& event : events)
        for (StreamItem& item : answer.on_event(event)) items.push_back(std::move(item));
    return items;
}

TEST(ChatStreamAccumulator, DeltasBecomeItems) {
    // The two calls arrive interleaved, the one with index 1 first, and only the index ties later
    // pieces to their call. For index 0 the pieces `{"pro`, `jectId":` and `"p"}` join to
    // `{"projectId":"p"}`. The reasoning comes twice in each chunk, as plain text and as details,
    // and must be counted once. The chunk after `[DONE]` must have no effect.
    const auto items = stream_items({
        R"({"id":"gen-9","choices":[{"delta":{"role":"assistant","reasoning":"let","reasoning_details":[{"type":"reasoning.text","text":"let","index":0}]}}]})",
        R"({"choices":[{"delta":{"reasoning":" me","reasoning_details":[{"type":"reasoning.text","text":" me","signature":"sig","index":0}]}}]})",
        R"({"choices":[{"delta":{"content":"Hel"}}]})",
        R"({"choices":[{"delta":{"content":"lo"}}]})",
        R"({"choices":[{"delta":{"tool_calls":[{"index":1,"id":"b","type":"function","function":{"name":"search_assets","arguments":""}}]}}]})",
        R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"a","type":"function","function":{"name":"get_project","arguments":"{\"pro"}}]}}]})",
        R"({"choices":[{"delta":{"tool_calls":[{"index":1,"function":{"arguments":"{\"q\":"}},{"index":0,"function":{"arguments":"jectId\":"}}]}}]})",
        R"({"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":"\"p\"}"}},{"index":1,"function":{"arguments":"\"cat\"}"},"extra_content":{"k":1}}]}}]})",
        R"({"choices":[{"delta":{},"finish_reason":"tool_calls"}],"usage":{"prompt_tokens":10,"completion_tokens":5,"total_tokens":15}})",
        "[DONE]",
        R"({"choices":[{"delta":{"content":"after the end"}}]})",
    });
    // Two text pieces, one reasoning, two calls and the final response make six. A seventh would
    // mean that the chunk after the end was read.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(std::get<TextDelta>(items[0]).text, "Hel");
    EXPECT_EQ(std::get<TextDelta>(items[1]).text, "lo");
    // Text is passed on piece by piece, but reasoning comes out once, joined, with the signature
    // that only its second piece carried.
    EXPECT_EQ(std::get<Reasoning>(items[2]).text, "let me");
    EXPECT_EQ(std::get<Reasoning>(items[2]).signature, "sig");
    // Calls come out by index, not by arrival, so "a" precedes "b".
    const auto& first = std::get<ToolCall>(items[3]);
    EXPECT_EQ(first.id, "a");
    EXPECT_EQ(first.function.name, "get_project");
    EXPECT_EQ(first.function.arguments, R"({"projectId":"p"})");
    const auto& second = std::get<ToolCall>(items[4]);
    EXPECT_EQ(second.function.arguments, R"({"q":"cat"})");
    // A member of the call that has no place of its own is kept here. The request body writes such
    // members back beside the function, so they return to the provider with the call.
    EXPECT_EQ(to_compact_json(*second.additional_params), R"({"extra_content":{"k":1}})");
    const auto& final = std::get<CompletionResponse>(items[5]);
    EXPECT_EQ(final.message.id, "gen-9");
    // The stored message puts reasoning before text, although the text items were passed on
    // earlier. The two text pieces become one block, and the id comes from the first chunk, the
    // only one that had it.
    EXPECT_EQ(to_compact_json(messages_to_json({final.message})),
              R"([{"role":"assistant","id":"gen-9","content":[)"
              R"({"type":"reasoning","kind":"text","text":"let me","signature":"sig"},{"type":"text","text":"Hello"},)"
              R"({"type":"toolcall","id":"a","function":{"name":"get_project","arguments":"{\"projectId\":\"p\"}"}},)"
              R"({"type":"toolcall","id":"b","function":{"name":"search_assets","arguments":"{\"q\":\"cat\"}"},)"
              R"("additional_params":{"extra_content":{"k":1}}}]}])");
    ASSERT_TRUE(final.usage.has_value());
    EXPECT_EQ(final.usage->input_tokens, 10u);
    EXPECT_EQ(final.usage->output_tokens, 5u);
    EXPECT_EQ(final.usage->total_tokens, 15u);
}

TEST(ChatStreamAccumulator, ErrorsEndTheStream) {
    // The first case fails after text has already been passed on and still receives `[DONE]`. An
    // error without a message gets a general text, and its code is not shown. An event that is not
    // JSON ends the answer in the same way.
    const struct {
        std::vector<std::string> events;
        std::string message;
    } cases[] = {
        {{R"({"choices":[{"delta":{"content":"a"}}]})", R"({"error":{"code":502,"message":"Provider returned error"}})",
          "[DONE]"},
         "Provider returned error"},
        {{R"({"error":{"code":500}})"}, "模型请求失败"},
        {{"not json"}, "云服务响应无效"},
    };
    for (const auto& c : cases) {
        const auto items = stream_items(c.events);
        ASSERT_FALSE(items.empty());
        // The error must be the last item: earlier text may stand before it, but a `[DONE]` that
        // follows adds nothing.
        EXPECT_EQ(std::get<StreamError>(items.back()).message, c.message);
        // A final response here would let a broken answer be taken for a complete one.
        for (const StreamItem& item : items) EXPECT_FALSE(std::holds_alternative<CompletionResponse>(item));
    }
}

TEST(CompletionAnswer, AWholeReplyInTheConversationForm) {
    const auto answer = read_completion_answer(MUST(parse_json(
        R"({"id":"gen-2","choices":[{"message":{"role":"assistant","content":"Done.","reasoning":"why",)"
        R"("tool_calls":[{"id":"c","type":"function","function":{"name":"get_project","arguments":"{}"}}]}}],)"
        R"("usage":{"prompt_tokens":3,"completion_tokens":2,"total_tokens":5}})")));
    ASSERT_TRUE(answer.ok()) << answer.error().full_text();
    // Plain reasoning without details becomes a text block with no signature. The order of
    // reasoning, text and calls is the one the streamed answer also gives, so both ways store the
    // same form.
    EXPECT_EQ(to_compact_json(message_to_json(answer->message)),
              R"({"role":"assistant","id":"gen-2","content":[{"type":"reasoning","kind":"text","text":"why"},)"
              R"({"type":"text","text":"Done."},{"type":"toolcall","id":"c","function":{"name":"get_project","arguments":"{}"}}]})");
    EXPECT_EQ(answer->usage->total_tokens, 5u);

    // These bodies are valid JSON but hold no answer. The provider's own message is passed on when
    // there is one; an empty `choices` and a missing one are refused alike.
    const struct {
        const char* body;
        const char* message;
    } refusals[] = {
        {R"({"error":{"message":"No credits"}})", "No credits"},
        {R"({"choices":[]})", "云服务响应无效"},
        {R"({"data":{}})", "云服务响应无效"},
    };
    for (const auto& c : refusals) {
        const auto refused = read_completion_answer(MUST(parse_json(c.body)));
        ASSERT_FALSE(refused.ok()) << c.body;
        EXPECT_EQ(refused.error().message(), c.message);
    }
}

}  // namespace
}  // namespace vantrel::builtin_agent
