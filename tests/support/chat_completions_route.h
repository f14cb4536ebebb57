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
// A reply is an HTTP status and a body sent as it stands; a streamed form
// adds its own members to ChatCompletionReply and its own branch where a
// reply becomes an answer.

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
};

// A complete answer whose first choice's message content is this JSON value
// (a text for an ordinary answer).
ChatCompletionReply chat_completion_content(Json content);
ChatCompletionReply chat_completion_text(std::string content);
// A failure with {"error": {"message": message}}.
ChatCompletionReply chat_completion_error(int status, std::string message);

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
