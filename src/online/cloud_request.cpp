/*
 * Sends one JSON POST and unwraps the answer's envelope into its data or an error. The token is
 * looked up before anything is sent, and the body is parsed before the status is judged, so an
 * HTML error page fails as an invalid answer whatever its status.
 */
#include "online/cloud_request.h"

#include "online/cloud_credentials.h"
#include "online/cloud_http.h"

namespace vantrel::online {

namespace {

bool is_integer_zero(const Json* code) { return code && code->is_number_integer() && code->get<std::int64_t>() == 0; }

}  // namespace

Task<Result<Json>> send_cloud_request(Json body, std::string base_url, std::string path, CloudToken token) {
    const CloudHttpClient client = build_cloud_http_client();
    CloudHttpRequest request = start_cloud_request(client, "POST", base_url + path);
    set_request_json_body(request, body);
    if (token == CloudToken::required) set_request_bearer_token(request, CO_TRY(require_cloud_token(base_url)));
    auto sent = co_await send_cloud_http_request(std::move(request));
    if (!sent.ok()) co_return std::move(sent).error().wrap("无法连接 Vantrel 云服务");
    net::HttpResponse response = std::move(sent).value();
    auto read = co_await read_response_json(response);
    if (!read.ok()) co_return std::move(read).error().wrap("云服务响应无效");
    const Json& answer = read.value();
    const long status = response.status();
    // Both levels must agree: status 200 with code 7, 0.0 or "0" is still a failure and takes the
    // answer's message.
    if (status >= 200 && status <= 299 && answer.is_object() && is_integer_zero(json_member(answer, "code"))) {
        const Json* data = json_member(answer, "data");
        co_return data ? *data : Json();
    }
    if (const std::string* message = json_string_member(answer, "message")) co_return Error(*message);
    co_return Error("云服务请求失败");
}

}  // namespace vantrel::online
