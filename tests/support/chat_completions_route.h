#pragma once
// The hosted model service's chat-completions route on the cloud stand-in:
// POST "/api/agent/v1/chat/completions". It needs the bearer token of an
// account the cloud stand-in knows (401 otherwise), records every request
// body, and answers from the test's queue of scripted replies, oldest
// first; with the queue empty it answers 500.
//
//   testing::CloudTestGround ground;
//   testing::ChatCompletionsRoute chat(ground.cloud);
//   chat.queue_reply(testing::chat_completion_text(R"([{"id":"c1","phrases":["关键"]}])"));
//   ... run the code under test ...
//   EXPECT_EQ(chat.bodies().at(0)["stream"], false);
//
// A reply is an HTTP status and a body sent as it stands. A streamed reply
// is a body of server-sent events built by `chat_stream` from chunks (the
// `chat_stream_*` helpers make the usual ones); how it is sent can be
// scripted too: cut off before "[DONE]", trickled slowly, or stalled.
//
//   chat.queue_reply(testing::chat_stream(testing::chat_stream_text_chunks({"Hel", "lo"})));

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/support/cloud_stand_in.h"

namespace vantrel::testing {

inline constexpr const char* kChatCompletionsPath = "/api/agent/v1/chat/completions";

struct ChatCompletionReply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    // The body ends with the connection, with no length stated: a stream
    // that stops without "[DONE]" then looks like a dropped connection.
    bool ends_with_connection = false;
    // The body in pieces of `trickle_bytes` with this pause between them.
    std::chrono::milliseconds trickle_pause{0};
    std::size_t trickle_bytes = 1;
    // Sends this many body bytes, then holds the connection open until the
    // client goes away.
    std::optional<std::uint64_t> stall_after;
};

// A complete answer whose first choice's message content is this JSON value
// (a text for an ordinary answer).
ChatCompletionReply chat_completion_content(Json content);
ChatCompletionReply chat_completion_text(std::string content);
// A failure with {"error": {"message": message}}.
ChatCompletionReply chat_completion_error(int status, std::string message);

// How a streamed reply ends.
enum class ChatStreamEnd {
    done,     // "data: [DONE]", as the service ends every stream
    dropped,  // the connection closes after the last chunk, without "[DONE]"
};

struct ChatStreamOptions {
    ChatStreamEnd end = ChatStreamEnd::done;
    // A ": OPENROUTER PROCESSING" comment before every chunk, as the service
    // keeps a slow connection alive.
    bool keep_alive_comments = false;
};

// A streamed reply: one "data:" event per chunk (compact JSON), then the end.
ChatCompletionReply chat_stream(const std::vector<Json>& chunks, ChatStreamOptions options = {});
// {"id", "object": "chat.completion.chunk", "choices": [{"index": 0, "delta": delta}]}
Json chat_stream_chunk(Json delta);
// One chunk per text piece, then one with "finish_reason" "stop" and usage.
std::vector<Json> chat_stream_text_chunks(const std::vector<std::string>& pieces);
// A model step that asks for tools: one chunk per call, each whole (its id,
// name and compact arguments), then the closing chunk with "tool_calls".
struct ChatToolCallScript {
    std::string id;
    std::string name;
    Json arguments;
};
std::vector<Json> chat_stream_tool_call_chunks(const std::vector<ChatToolCallScript>& calls);
// The closing chunk: an empty delta, the finish reason and usage.
Json chat_stream_finish_chunk(std::string finish_reason);
// The service's error in the middle of a stream: {"error": {"code", "message"}}.
Json chat_stream_error_chunk(int code, std::string message);

class ChatCompletionsRoute {
public:
    // Routes the path on the cloud stand-in's host for the stand-in's lifetime.
    explicit ChatCompletionsRoute(CloudStandIn& cloud);
    ~ChatCompletionsRoute();
    ChatCompletionsRoute(const ChatCompletionsRoute&) = delete;
    ChatCompletionsRoute& operator=(const ChatCompletionsRoute&) = delete;

    void queue_reply(ChatCompletionReply reply);

    // Every request to the route, oldest first, those refused for their
    // token included.
    std::vector<StandInRequest> requests() const;
    // Their parsed bodies (null for a body that is not JSON).
    std::vector<Json> bodies() const;
    // Their Authorization headers.
    std::vector<std::optional<std::string>> authorizations() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vantrel::testing
