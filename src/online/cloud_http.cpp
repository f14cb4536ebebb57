/*
 * Takes one request to the cloud service from its address to its parsed answer. A request is
 * started, given a body and a token, then sent, and the answer's body is read to its end. The
 * setters change the request in place and report nothing; an address that does not parse surfaces
 * only at the send.
 */
#include "online/cloud_http.h"

#include "base/ascii_case.h"
#include "net/url.h"

namespace vantrel::online {

CloudHttpClient build_cloud_http_client() { return {}; }

CloudHttpRequest start_cloud_request(const CloudHttpClient& client, std::string method, std::string url) {
    CloudHttpRequest started;
    if (auto parsed = net::parse_absolute_url(url); !parsed.ok()) started.address_failure = std::move(parsed).error();
    started.request.method = std::move(method);
    started.request.url = std::move(url);
    started.request.total_timeout = client.total_timeout;
    started.request.proxy = net::ProxyMode::environment;
    return started;
}

void set_request_json_body(CloudHttpRequest& request, const Json& body) {
    request.request.body = to_compact_json(body);
    for (const net::HttpHeader& header : request.request.headers)
        if (ascii_lowercase(header.name) == "content-type") return;
    request.request.headers.push_back({"Content-Type", "application/json"});
}

void set_request_bearer_token(CloudHttpRequest& request, std::string_view token) {
    // Appends without looking for an earlier Authorization header, so call it once per request.
    request.request.headers.push_back({"Authorization", "Bearer " + std::string(token)});
}

Task<Result<net::HttpResponse>> send_cloud_http_request(CloudHttpRequest request) {
    if (request.address_failure) co_return std::move(*request.address_failure);
    co_return co_await net::send_http_request(std::move(request.request));
}

Task<Result<Json>> read_response_json(net::HttpResponse& response) {
    std::string body;
    for (;;) {
        auto chunk = co_await net::read_response_chunk(response);
        if (!chunk.ok()) co_return std::move(chunk).error();
        // An empty optional ends the body, and only then is it parsed.
        if (!chunk.value()) break;
        body += *chunk.value();
    }
    co_return parse_json(body);
}

}  // namespace vantrel::online
