#pragma once
// The built-in agent's model: the cloud service's hosted models over the
// chat-completions protocol. Every call prepares its request first
// (model_request_preparation.h), so nothing too large is ever sent, then
// posts the body to the API base + "/chat/completions" with the login's
// bearer token, over the program's one HTTP client.
//
// A call has no time limit of its own: the prompt's deadline bounds it.
// Abandoning a call, or dropping its stream, aborts the transfer and closes
// the connection at once.
//
// Failures: no answer: "无法连接 Vantrel 云服务" (the HTTP layer's failure as
// its cause); a status other than 2xx: the body's "error"."message", else
// "模型请求失败"; a body that is not JSON: "云服务响应无效". In a stream, an
// error event ends it with a StreamError, and a stream cut before "[DONE]"
// simply ends, without a final message.

#include <deque>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/runtime.h"
#include "builtin_agent/chat_completion_answer.h"
#include "builtin_agent/model_request.h"
#include "builtin_agent/sse_reader.h"
#include "net/http_client.h"

namespace vantrel::builtin_agent {

struct ChatCompletionClient {
    std::string api_base;  // the cloud base address + "/api/agent/v1"
    std::string bearer_token;
};

// The items of one streamed answer, in order.
class ModelStream {
public:
    explicit ModelStream(net::HttpResponse response) : response_(std::move(response)) {}
    ModelStream(ModelStream&&) noexcept = default;
    ModelStream& operator=(ModelStream&&) noexcept = default;

    // The next item; nullopt once the stream has ended.
    Task<std::optional<StreamItem>> next();

private:
    net::HttpResponse response_;
    SseReader reader_;
    ChatStreamAccumulator answer_;
    std::deque<StreamItem> ready_;
    bool ended_ = false;
};

class HostedChatModel {
public:
    HostedChatModel(std::string model, ChatCompletionClient client)
        : model_(std::move(model)), client_(std::move(client)) {}

    const std::string& model() const { return model_; }

    Task<Result<CompletionResponse>> complete(ModelRequest request) const;
    Task<Result<ModelStream>> stream(ModelRequest request) const;

private:
    Task<Result<net::HttpResponse>> post(ModelRequest request, CompletionMode mode) const;

    std::string model_;
    ChatCompletionClient client_;
};

// The API base joined with "chat/completions" by exactly one "/".
std::string chat_completions_url(std::string_view api_base);

}  // namespace vantrel::builtin_agent
