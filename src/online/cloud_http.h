#pragma once
// The steps of one request to the cloud service, for the callers that need
// them one by one (output downloads, analytics uploads); send_cloud_request
// puts them together for the envelope's requests. Every request has its own
// connection, a 90-second limit from sending until the body has been read,
// the environment's proxies, and follows no redirect.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "net/http_client.h"

namespace vantrel::online {

struct CloudHttpClient {
    std::chrono::milliseconds total_timeout{90'000};
};

// A request under construction. An address that does not parse is kept as
// the request's failure until it is sent.
struct CloudHttpRequest {
    net::HttpRequest request;
    std::optional<Error> address_failure;
};

CloudHttpClient build_cloud_http_client();
CloudHttpRequest start_cloud_request(const CloudHttpClient& client, std::string method, std::string url);
// The body in compact form, with Content-Type "application/json" unless the
// request already has one.
void set_request_json_body(CloudHttpRequest& request, const Json& body);
// Authorization "Bearer <token>". The HTTP layer never prints headers.
void set_request_bearer_token(CloudHttpRequest& request, std::string_view token);

// The answer once its head is in, or the failure of the exchange.
Task<Result<net::HttpResponse>> send_cloud_http_request(CloudHttpRequest request);
// The whole body parsed as one JSON value.
Task<Result<Json>> read_response_json(net::HttpResponse& response);

}  // namespace vantrel::online
