/*
 * Runs the updater's GET and passes the answer to the caller's handlers as it arrives, without
 * gathering the body here. The status is not judged in this code, so the response handler has to
 * refuse one it does not want.
 */
#include "desktop/update_http.h"

#include <boost/beast/http/status.hpp>

#include "net/http_client.h"
#include "net/redirects.h"

namespace vantrel::desktop {

// 404 gives "404 Not Found"; a code Beast does not know, such as 799, gives just "799".
std::string http_status_text(long status) {
    namespace http = boost::beast::http;
    const http::status known = http::int_to_status(static_cast<unsigned>(status));
    std::string text = std::to_string(status);
    if (known != http::status::unknown) text += " " + std::string(http::obsolete_reason(known));
    return text;
}

namespace {
// Release archives are often served from a content-delivery host that the
// download location redirects to.
constexpr int kMaxRedirects = 10;
}  // namespace

// `handlers` is held by reference across every suspension, so it must outlive the task.
Task<Result<void>> get_update_resource(std::string url, std::chrono::seconds timeout, UpdateHttpHandlers& handlers) {
    net::HttpRequest request{.url = std::move(url),
                             .total_timeout = std::chrono::duration_cast<std::chrono::milliseconds>(timeout),
                             .proxy = net::ProxyMode::environment,
                             .user_agent = "vantrel-updater"};
    auto sent = co_await net::send_following_redirects(std::move(request), kMaxRedirects);
    net::HttpResponse response = CO_TRY(std::move(sent));
    CO_TRY(handlers.response(response.status(), response.content_length()));
    for (;;) {
        auto chunk = co_await net::read_response_chunk(response);
        std::optional<std::string> piece = CO_TRY(std::move(chunk));
        // No piece means the body has ended.
        if (!piece) co_return ok();
        CO_TRY(handlers.piece(*piece));
    }
}

}  // namespace vantrel::desktop
