#include "tests/support/chat_completions_route.h"

#include <deque>
#include <mutex>

namespace vantrel::testing {

namespace {

StandInAnswer json_answer(int status, const Json& body) {
    return {.status = status, .headers = {{"Content-Type", "application/json"}}, .body = to_compact_json(body)};
}

Json error_body(std::string message) {
    Json error = Json::object();
    error["message"] = std::move(message);
    return Json{{"error", std::move(error)}};
}

StandInAnswer answer_of(const ChatCompletionReply& reply) {
    return {.status = reply.status, .headers = {{"Content-Type", reply.content_type}}, .body = reply.body};
}

}  // namespace

ChatCompletionReply chat_completion_content(Json content) {
    Json message = Json::object();
    message["role"] = "assistant";
    message["content"] = std::move(content);
    Json choice = Json::object();
    choice["index"] = 0;
    choice["message"] = std::move(message);
    choice["finish_reason"] = "stop";
    Json body = Json::object();
    body["id"] = "chatcmpl-stand-in";
    body["object"] = "chat.completion";
    body["choices"] = Json::array({std::move(choice)});
    return {.status = 200, .body = to_compact_json(body)};
}

ChatCompletionReply chat_completion_text(std::string content) { return chat_completion_content(Json(std::move(content))); }

ChatCompletionReply chat_completion_error(int status, std::string message) {
    return {.status = status, .body = to_compact_json(error_body(std::move(message)))};
}

struct ChatCompletionsRoute::State {
    mutable std::mutex mutex;
    std::vector<StandInRequest> requests;
    std::vector<Json> bodies;
    std::deque<ChatCompletionReply> replies;

    StandInAnswer handle(const CloudStandIn::ActionCall& call) {
        const std::lock_guard lock(mutex);
        requests.push_back(call.request);
        bodies.push_back(call.body);
        if (call.request.method != "POST") return json_answer(405, error_body("POST only"));
        if (!call.account) return json_answer(401, error_body("invalid or missing token"));
        if (replies.empty()) return json_answer(500, error_body("no scripted reply"));
        ChatCompletionReply reply = std::move(replies.front());
        replies.pop_front();
        return answer_of(reply);
    }
};

ChatCompletionsRoute::ChatCompletionsRoute(CloudStandIn& cloud) : state_(std::make_shared<State>()) {
    cloud.route(kChatCompletionsPath, [state = state_](const CloudStandIn::ActionCall& call) { return state->handle(call); });
}

ChatCompletionsRoute::~ChatCompletionsRoute() = default;

void ChatCompletionsRoute::queue_reply(ChatCompletionReply reply) {
    const std::lock_guard lock(state_->mutex);
    state_->replies.push_back(std::move(reply));
}

std::vector<StandInRequest> ChatCompletionsRoute::requests() const {
    const std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<Json> ChatCompletionsRoute::bodies() const {
    const std::lock_guard lock(state_->mutex);
    return state_->bodies;
}

std::vector<std::optional<std::string>> ChatCompletionsRoute::authorizations() const {
    std::vector<std::optional<std::string>> seen;
    for (const StandInRequest& request : requests()) seen.push_back(request.header("authorization"));
    return seen;
}

}  // namespace vantrel::testing
