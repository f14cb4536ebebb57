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

// A reply that ends with the connection is sent without a stated length, so the client learns
// where the body ends only when the connection closes.
StandInAnswer answer_of(const ChatCompletionReply& reply) {
    return {.status = reply.status,
            .headers = {{"Content-Type", reply.content_type}},
            .body = reply.body,
            .state_length = !reply.ends_with_connection,
            .stall_after = reply.stall_after,
            .trickle_pause = reply.trickle_pause,
            .trickle_bytes = reply.trickle_bytes};
}

}  // namespace

// Takes any JSON as the content, so a test can send an array of parts or null as well as the plain
// string that chat_completion_text() wraps.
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

// Writes server-sent events: a "data:" line per chunk, closed by the blank line that ends an
// event. Two chunks with keep-alive comments and a done end give comment, data, comment, data,
// [DONE].
ChatCompletionReply chat_stream(const std::vector<Json>& chunks, ChatStreamOptions options) {
    std::string body;
    for (const Json& chunk : chunks) {
        // A line that starts with a colon is a comment in an event stream, which a client has to
        // skip rather than parse as JSON.
        if (options.keep_alive_comments) body += ": OPENROUTER PROCESSING\n\n";
        body += "data: " + to_compact_json(chunk) + "\n\n";
    }
    // Without this marker the stream just stops. A dropped end also leaves the length unstated,
    // while another end still states it, so that the body is complete but lacks the marker.
    if (options.end == ChatStreamEnd::done) body += "data: [DONE]\n\n";
    return {.status = 200,
            .body = std::move(body),
            .content_type = "text/event-stream",
            .ends_with_connection = options.end == ChatStreamEnd::dropped};
}

Json chat_stream_chunk(Json delta) {
    Json choice = Json::object();
    choice["index"] = 0;
    choice["delta"] = std::move(delta);
    Json chunk = Json::object();
    chunk["id"] = "chatcmpl-stand-in";
    chunk["object"] = "chat.completion.chunk";
    chunk["choices"] = Json::array({std::move(choice)});
    return chunk;
}

// The client has to join the pieces: "Hel" and "lo" give three chunks, the last with an empty
// delta and the finish reason. No pieces give the finish chunk alone.
std::vector<Json> chat_stream_text_chunks(const std::vector<std::string>& pieces) {
    std::vector<Json> chunks;
    for (const std::string& piece : pieces) chunks.push_back(chat_stream_chunk(Json{{"content", piece}}));
    chunks.push_back(chat_stream_finish_chunk("stop"));
    return chunks;
}

std::vector<Json> chat_stream_tool_call_chunks(const std::vector<ChatToolCallScript>& calls) {
    std::vector<Json> chunks;
    for (std::size_t index = 0; index < calls.size(); ++index) {
        Json function = Json::object();
        function["name"] = calls[index].name;
        // The arguments travel as a string that holds JSON, not as a nested object, so the client
        // has to parse them a second time.
        function["arguments"] = to_compact_json(calls[index].arguments);
        Json call = Json::object();
        // The index tells the client which call a delta belongs to. Here a call arrives whole in
        // one chunk, so two calls give chunks with index 0 and 1, then the finish chunk.
        call["index"] = index;
        call["id"] = calls[index].id;
        call["type"] = "function";
        call["function"] = std::move(function);
        chunks.push_back(chat_stream_chunk(Json{{"tool_calls", Json::array({std::move(call)})}}));
    }
    chunks.push_back(chat_stream_finish_chunk("tool_calls"));
    return chunks;
}

// Adds the finish reason beside an empty delta, and the token usage at the top level, where the
// total is the sum of the other two: 12 + 7 = 19.
Json chat_stream_finish_chunk(std::string finish_reason) {
    Json chunk = chat_stream_chunk(Json::object());
    chunk["choices"][0]["finish_reason"] = std::move(finish_reason);
    chunk["usage"] = Json{{"prompt_tokens", 12}, {"completion_tokens", 7}, {"total_tokens", 19}};
    return chunk;
}

// Has "error" in place of "choices". Placed among the chunks of chat_stream(), it reports a
// failure after the response has already begun with status 200.
Json chat_stream_error_chunk(int code, std::string message) {
    Json error = Json::object();
    error["code"] = code;
    error["message"] = std::move(message);
    return Json{{"error", std::move(error)}};
}

struct ChatCompletionsRoute::State {
    mutable std::mutex mutex;
    std::vector<StandInRequest> requests;
    std::vector<Json> bodies;
    std::deque<ChatCompletionReply> replies;

    StandInAnswer handle(const CloudStandIn::ActionCall& call) {
        const std::lock_guard lock(mutex);
        // Recorded before the checks, so refused requests show up as well, and a request and its
        // body share the same position in the two lists.
        requests.push_back(call.request);
        bodies.push_back(call.body);
        // The refusals come before the queue is touched, so they use up no reply: with one reply
        // queued, a call without an account gets 401 and the next valid call still gets that
        // reply. Once the queue is empty, a valid call gets 500.
        if (call.request.method != "POST") return json_answer(405, error_body("POST only"));
        if (!call.account) return json_answer(401, error_body("invalid or missing token"));
        if (replies.empty()) return json_answer(500, error_body("no scripted reply"));
        ChatCompletionReply reply = std::move(replies.front());
        replies.pop_front();
        return answer_of(reply);
    }
};

ChatCompletionsRoute::ChatCompletionsRoute(CloudStandIn& cloud) : state_(std::make_shared<State>()) {
    // The handler holds its own reference to the state, so a request that arrives after the route
    // object is gone still finds it alive.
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
    // requests() takes the lock itself and returns a copy. Locking here as well would deadlock,
    // because the mutex is not recursive.
    for (const StandInRequest& request : requests()) seen.push_back(request.header("authorization"));
    return seen;
}

}  // namespace vantrel::testing
