/*
 * Puts one prompt to the cloud's chat completion endpoint and returns the text of the first
 * choice. Address, token and the project's model settings are gathered in turn, and a failure in
 * any of them ends the call before a request is sent. Transport, body and status failures are told
 * apart by their messages.
 */
#include "agent/hosted_caption_highlights.h"

#include "base/json_fields.h"
#include "base/uuid.h"
#include "online/cloud_address.h"
#include "online/cloud_credentials.h"
#include "online/cloud_http.h"
#include "online/hosted_agent_models.h"

namespace vantrel::agent {

namespace {

constexpr const char* kChatCompletionsPath = "/api/agent/v1/chat/completions";

// The extra parameters are copied in last, so one that shares a name with a member set above
// replaces it, "model" and "messages" included. Settings whose extra parameters are not an object
// add nothing.
Json chat_body(const online::HostedAgentRequestSettings& settings, const std::string& prompt) {
    Json message = Json::object();
    message["role"] = "user";
    message["content"] = prompt;
    Json body = Json::object();
    body["model"] = settings.model;
    body["stream"] = false;
    body["vantrel_request_id"] = new_uuid_v4();
    body["messages"] = Json::array({std::move(message)});
    if (settings.extra_parameters.is_object())
        for (const auto& [key, value] : settings.extra_parameters.items()) body[key] = value;
    return body;
}

// Outside 200 to 299 the service's own error.message is preferred: a 429 with
// {"error":{"message":"x"}} fails with "x", without such a text with the general message.
Result<std::string> reply_text(long status, const Json& answer) {
    if (status < 200 || status > 299) {
        if (const std::string* message = json_string_member(member_or_null(answer, "error"), "message"))
            return Error(*message);
        return Error("模型请求失败");
    }
    const Json& choices = member_or_null(answer, "choices");
    if (choices.is_array() && !choices.empty()) {
        const Json& message = member_or_null(choices[0], "message");
        // Only the first choice is looked at. An empty text is still returned as a reply and left
        // to the caller to judge.
        if (const std::string* content = json_string_member(message, "content")) return *content;
    }
    return Error("模型未返回有效内容");
}

}  // namespace

Task<Result<std::string>> ask_hosted_model(std::string project_id, std::string prompt) {
    // Both may read files (the token perhaps the keyring).
    auto address = co_await run_blocking([] { return online::resolve_cloud_base_url(); });
    const std::string base_url = CO_TRY(std::move(address));
    // The token is asked for by address, so the address has to be known first.
    auto login = co_await run_blocking([&] { return online::require_cloud_token(base_url); });
    const std::string token = CO_TRY(std::move(login));
    auto loaded = co_await online::load_hosted_agent_settings(std::move(project_id));
    const online::HostedAgentRequestSettings settings = CO_TRY(std::move(loaded));

    online::CloudHttpRequest request =
        online::start_cloud_request(online::build_cloud_http_client(), "POST", base_url + kChatCompletionsPath);
    set_request_json_body(request, chat_body(settings, prompt));
    set_request_bearer_token(request, token);
    auto sent = co_await online::send_cloud_http_request(std::move(request));
    if (!sent.ok()) co_return std::move(sent).error().wrap("无法连接 Vantrel 云服务");
    net::HttpResponse response = std::move(sent).value();
    auto read = co_await online::read_response_json(response);
    // A body that cannot be read as JSON fails here whatever the status, so reply_text only sees
    // parsed answers.
    if (!read.ok()) co_return std::move(read).error().wrap("云服务响应无效");
    co_return reply_text(response.status(), *read);
}

}  // namespace vantrel::agent
