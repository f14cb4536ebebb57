/*
 * Repeats the request with a new URL until an answer is not a redirect to follow or the limit is
 * reached. Each hop changes the same request object, so headers dropped at a change of origin stay
 * dropped, even if a later hop leads back.
 */
#include "net/redirects.h"

#include "net/url.h"

namespace vantrel::net {

namespace {

bool is_followed_status(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

std::optional<std::string_view> usable_location(const HttpResponse& response) {
    const std::optional<std::string_view> location = response.header("location");
    if (!location) return std::nullopt;
    for (const char byte : *location) {
        const auto c = static_cast<unsigned char>(byte);
        if (c != '\t' && (c < 32 || c > 126)) return std::nullopt;
    }
    return location;
}

Task<Result<HttpResponse>> send_following_redirects(HttpRequest request, int max_redirects) {
    for (int redirects = 0;; ++redirects) {
        auto sent = co_await send_http_request(request);
        HttpResponse response = CO_TRY(std::move(sent));
        // This view points into `response`, which has to live until the target is resolved.
        const std::optional<std::string_view> location = usable_location(response);
        if (!is_followed_status(response.status()) || !location) co_return response;
        // `redirects` counts the hops already followed: with a maximum of 2, the third redirect
        // answer fails, and with 0 the first does.
        if (redirects == max_redirects) co_return Error("Maximum (" + std::to_string(max_redirects) + ") redirects followed");
        const boost::urls::url current = CO_TRY(parse_absolute_url(request.url));
        const boost::urls::url next = CO_TRY(resolve_url_reference(current, *location));
        if (!same_origin(current, next)) request.headers.clear();
        request.url = std::string(next.buffer());
    }
}

}  // namespace vantrel::net
