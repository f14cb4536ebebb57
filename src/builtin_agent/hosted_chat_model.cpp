/*
 * Turns one model request into an HTTP post and hands the answer back whole or as a stream. Both
 * ways share one path: the request is prepared, written as a JSON body and sent, and a status
 * outside 2xx becomes an error. The one-shot way then reads the body to its end and parses it. The
 * streaming way passes the unread response to the stream object, which reads a chunk only when its
 * queue of finished items is empty.
 */
#include "builtin_agent/hosted_chat_model.h"

#include "builtin_agent/chat_completions_body.h"
#include "builtin_agent/model_request_preparation.h"
#include "online/cloud_http.h"

namespace vantrel::builtin_agent {

namespace {

constexpr const char* kNoAnswer = "无法连接 Vantrel 云服务";
constexpr const char* kInvalidModelAnswer = "云服务响应无效";

bool is_success(long status) { return status >= 200 && status <= 299; }

// An absent chunk marks the end of the body. A read failure returns the error alone and drops what
// had arrived, so a partial body is never parsed.
Task<Result<std::string>> read_whole_body(net::HttpResponse& response) {
    std::string body;
    for (;;) {
        auto chunk = co_await net::read_response_chunk(response);
        if (!chunk.ok()) co_return std::move(chunk).error();
        if (!chunk.value()) co_return body;
        body += *chunk.value();
    }
}

// The refusal of a status other than 2xx, from whatever body it came with.
Task<Error> refusal_of(net::HttpResponse& response) {
    // The service's own text needs a complete body, valid JSON and a message in it. If one is
    // missing, the general text below is used, so a refusal with an HTML page still yields an
    // error.
    auto body = co_await read_whole_body(response);
    if (body.ok())
        if (auto parsed = parse_json(*body); parsed.ok())
            if (auto message = error_message_of(*parsed)) co_return Error(*message);
    co_return Error("模型请求失败");
}

}  // namespace

std::string chat_completions_url(std::string_view api_base) {
    // "/api/agent/v1//" loses both slashes and becomes "/api/agent/v1/chat/completions".
    std::string url(api_base);
    while (url.ends_with('/')) url.pop_back();
    return url + "/chat/completions";
}

Task<Result<net::HttpResponse>> HostedChatModel::post(ModelRequest request, CompletionMode mode) const {
    // A model named by the request wins. It is filled in before preparation, which measures a body
    // built from this same request.
    if (!request.model) request.model = model_;
    const ModelRequest prepared = CO_TRY(prepare_model_request(std::move(request), mode));
    const Json body = CO_TRY(chat_completions_body(prepared, model_, mode));

    // No time limit: the prompt's deadline ends a call that waits too long.
    const online::CloudHttpClient client{.total_timeout = std::chrono::milliseconds(0)};
    online::CloudHttpRequest http = online::start_cloud_request(client, "POST", chat_completions_url(client_.api_base));
    online::set_request_json_body(http, body);
    online::set_request_bearer_token(http, client_.bearer_token);
    http.request.headers.push_back(
        {"Accept", mode == CompletionMode::streaming ? "text/event-stream" : "application/json"});
    auto sent = co_await online::send_cloud_http_request(std::move(http));
    if (!sent.ok()) co_return std::move(sent).error().wrap(kNoAnswer);
    net::HttpResponse response = std::move(sent).value();
    if (!is_success(response.status())) co_return co_await refusal_of(response);
    co_return response;
}

Task<Result<CompletionResponse>> HostedChatModel::complete(ModelRequest request) const {
    // GCC 12 cannot compile a co_await inside CO_TRY's statement expression.
    auto posted = co_await post(std::move(request), CompletionMode::one_shot);
    if (!posted.ok()) co_return std::move(posted).error();
    net::HttpResponse response = std::move(posted).value();
    auto body = co_await read_whole_body(response);
    if (!body.ok()) co_return std::move(body).error().wrap(kNoAnswer);
    auto parsed = parse_json(*body);
    if (!parsed.ok()) co_return std::move(parsed).error().wrap(kInvalidModelAnswer);
    co_return read_completion_answer(*parsed);
}

Task<Result<ModelStream>> HostedChatModel::stream(ModelRequest request) const {
    auto posted = co_await post(std::move(request), CompletionMode::streaming);
    if (!posted.ok()) co_return std::move(posted).error();
    co_return ModelStream(std::move(posted).value());
}

Task<std::optional<StreamItem>> ModelStream::next() {
    // Queued items go out before ended_ is looked at, so items that came in the same chunk as the
    // end still reach the caller. A chunk that completes no item just leads to the next read.
    while (ready_.empty()) {
        if (ended_) co_return std::nullopt;
        auto chunk = co_await net::read_response_chunk(response_);
        // A connection lost mid-answer ends the stream like its end does:
        // the caller sees that no final message came.
        if (!chunk.ok() || !chunk.value()) {
            ended_ = true;
            continue;
        }
        auto events = reader_.feed(*chunk.value());
        if (!events.ok()) {
            ready_.emplace_back(StreamError{events.error().message()});
            ended_ = true;
            continue;
        }
        for (const std::string& event : *events)
            for (StreamItem& item : answer_.on_event(event)) ready_.push_back(std::move(item));
        if (answer_.ended()) ended_ = true;
    }
    StreamItem item = std::move(ready_.front());
    ready_.pop_front();
    co_return item;
}

}  // namespace vantrel::builtin_agent
