/*
 * Posts one batch of events and returns the ids the server accepted. Transport errors, other
 * statuses and unexpected answers all end in nullopt, which differs from an empty list: that is a
 * valid answer accepting nothing.
 */
#include "desktop/analytics_upload.h"

namespace vantrel::desktop {

Task<std::optional<Json>> upload_analytics_events(const online::CloudHttpClient& client, const std::string& base_url,
                                                  const Json& body, const std::optional<std::string>& token) {
    online::CloudHttpRequest request = online::start_cloud_request(client, "POST", base_url + "/api/analytics");
    online::set_request_json_body(request, body);
    if (token) online::set_request_bearer_token(request, *token);
    Result<net::HttpResponse> response = co_await online::send_cloud_http_request(std::move(request));
    if (!response.ok() || response->status() < 200 || response->status() > 299) co_return std::nullopt;
    const Result<Json> answer = co_await online::read_response_json(*response);
    if (!answer.ok()) co_return std::nullopt;
    const Json* code = json_member(*answer, "code");
    // A successful HTTP status is not enough; the answer must also carry the integer code 0.
    if (!code || !code->is_number_integer() || *code != 0) co_return std::nullopt;
    const Json* data = json_member(*answer, "data");
    const Json* accepted = data ? json_member(*data, "accepted") : nullptr;
    if (!accepted || !accepted->is_array()) co_return std::nullopt;
    // Copied out, as the pointer refers into answer, which ends with this coroutine.
    co_return *accepted;
}

}  // namespace vantrel::desktop
