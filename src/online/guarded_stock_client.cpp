/*
 * Sends GET requests to stock providers with redirects handled by its own loop instead of the HTTP
 * client. Each hop parses the address, tests it against the provider's hosts, resolves the host
 * and pins the connection to the addresses that passed. A 2xx answer is returned, a 3xx one
 * supplies the next address, and other statuses become errors. fetch_stock_json builds on this and
 * reads the body under a size limit.
 */
#include "online/guarded_stock_client.h"

#include "base/ascii_case.h"
#include "net/public_address.h"
#include "net/redirects.h"
#include "net/url.h"
#include "online/stock_provider_hosts.h"

namespace vantrel::online {

namespace {

// Counts the first request too: attempts runs from 0 to 5, and a sixth redirect fails before it is
// sent.
constexpr int kMaxRequests = 6;
constexpr std::uint64_t kMaxJsonBytes = 4194304;
constexpr const char* kUserAgent = "Vantrel/" VANTREL_VERSION;

// The checked addresses of the host, or the failure that ends the call.
Task<Result<std::vector<std::string>>> checked_addresses(const GuardedClientSettings& settings, std::string host) {
    // Two layers of failure: an empty optional means the time limit passed, a failed result inside
    // it means the lookup itself went wrong.
    auto looked = co_await net::lookup_host_within(settings.lookup, std::move(host), settings.lookup_limit);
    if (!looked) co_return Error("资源服务 DNS 超时");
    if (!looked->ok()) co_return std::move(*looked).error().wrap("无法解析资源服务");
    std::vector<std::string> addresses;
    for (const auto& address : looked->value()) {
        // One non-public address refuses the whole host, even beside public ones, because the
        // connection could otherwise pick it.
        if (!net::is_public_address(address)) co_return Error("资源服务解析到了非公网地址");
        addresses.push_back(address.to_string());
    }
    if (addresses.empty()) co_return Error("资源服务解析到了非公网地址");
    co_return addresses;
}

Error status_failure(long status) {
    if (status == 401 || status == 403) return Error("资源平台拒绝访问：请检查 API Key、账户授权及下载权限");
    if (status == 429) return Error("资源平台请求额度已用完，请稍后重试");
    return Error("资源平台返回 HTTP " + std::to_string(status));
}

}  // namespace

Task<Result<net::HttpResponse>> guarded_stock_get(std::string provider, std::string address,
                                                  std::vector<net::HttpHeader> headers,
                                                  GuardedClientSettings settings) {
    std::string current = std::move(address);
    for (int attempts = 0;; ++attempts) {
        if (attempts == kMaxRequests) co_return Error("下载重定向次数过多");
        auto parsed = net::parse_absolute_url(current);
        if (!parsed.ok() || !is_allowed_stock_url(*parsed, provider))
            co_return Error("资源地址不属于受支持的平台 HTTPS 地址");
        // The same lowercase spelling serves the lookup and the pin, so the pinned name is the one
        // that was checked.
        const std::string host = ascii_lowercase(parsed->encoded_host());
        auto checked = co_await checked_addresses(settings, host);
        std::vector<std::string> addresses = CO_TRY(std::move(checked));

        // The pin keeps the client from resolving the name again, when the answer might differ
        // from the checked one. Headers are copied because a later hop may need them; once cleared
        // they stay cleared, even if a redirect returns to the first origin.
        net::HttpRequest request{.url = current,
                                 .headers = headers,
                                 .connect_timeout = settings.connect_timeout,
                                 .total_timeout = settings.total_timeout,
                                 .proxy = net::ProxyMode::none,
                                 .pins = {{host, 443, std::move(addresses)}},
                                 .user_agent = kUserAgent};
        auto sent = co_await net::send_http_request(std::move(request));
        if (!sent.ok()) co_return Error("资源服务连接失败或超时");
        net::HttpResponse response = std::move(sent).value();
        const long status = response.status();
        if (status >= 200 && status <= 299) co_return response;
        // The whole range from 300 to 399 is treated as a redirect, so a 304 without a location
        // ends in the missing address error.
        if (status < 300 || status > 399) co_return status_failure(status);

        const std::optional<std::string_view> location = net::usable_location(response);
        if (!location) co_return Error("下载重定向缺少地址");
        // A relative location is resolved against the current hop: "/b" received from "/a" keeps
        // the host. The result gets no exemption and passes through the checks at the top of the
        // loop.
        auto next = net::resolve_url_reference(*parsed, *location);
        if (!next.ok()) co_return std::move(next).error().wrap("下载重定向地址无效");
        // The caller's authorisation never travels to another origin.
        if (!net::same_origin(*parsed, *next)) headers.clear();
        current = std::string(next->buffer());
    }
}

Task<Result<Json>> fetch_stock_json(std::string provider, std::string address, std::vector<net::HttpHeader> headers,
                                    GuardedClientSettings settings) {
    auto got = co_await guarded_stock_get(std::move(provider), std::move(address), std::move(headers),
                                          std::move(settings));
    net::HttpResponse response = CO_TRY(std::move(got));
    // Refuses early when the service declares its length; a response without one is caught by the
    // count in the loop.
    if (response.content_length() && *response.content_length() > kMaxJsonBytes) co_return Error("资源目录响应过大");
    std::string body;
    for (;;) {
        auto read = co_await net::read_response_chunk(response);
        if (!read.ok()) co_return std::move(read).error().wrap("资源目录读取失败");
        const std::optional<std::string>& chunk = read.value();
        if (!chunk) break;
        // Tested before appending: with 4194000 bytes held, a chunk of 500 would make 4194500 and
        // is refused.
        if (body.size() + chunk->size() > kMaxJsonBytes) co_return Error("资源目录响应过大");
        body += *chunk;
    }
    auto parsed = parse_json(body);
    if (!parsed.ok()) co_return std::move(parsed).error().wrap("资源平台返回了无效 JSON");
    co_return std::move(parsed).value();
}

}  // namespace vantrel::online
