#include "desktop/update_http.h"

#include <atomic>
#include <memory>

#include <boost/beast/http/status.hpp>

#include "content/http_download.h"

namespace vantrel::desktop {

std::string http_status_text(long status) {
    namespace http = boost::beast::http;
    const http::status known = http::int_to_status(static_cast<unsigned>(status));
    std::string text = std::to_string(status);
    if (known != http::status::unknown) text += " " + std::string(http::obsolete_reason(known));
    return text;
}

Task<Result<void>> get_update_resource(std::string url, std::chrono::seconds timeout, UpdateHttpHandlers& handlers) {
    // The blocking transfer looks at this flag between pieces, so that an
    // abandoned download ends soon instead of running to its end.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    asio::cancellation_state state = co_await asio::this_coro::cancellation_state;
    if (state.slot().is_connected()) state.slot().assign([stop](asio::cancellation_type) { stop->store(true); });
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto stopped = [stop, deadline]() -> Result<void> {
        if (stop->load()) return Error("The update transfer was stopped");
        if (std::chrono::steady_clock::now() > deadline) return Error("The update request timed out");
        return ok();
    };
    content::HttpStreamHandlers stream;
    stream.response = handlers.response;
    stream.piece = [&handlers, stopped](std::string_view piece) -> Result<void> {
        TRY(stopped());
        return handlers.piece(piece);
    };
    stream.tick = stopped;
    stream.unreachable_message = "Unable to reach the update server";
    auto transfer = [url = std::move(url), &stream] { return content::stream_http_get(url, stream); };
    auto done = co_await run_blocking(std::move(transfer));
    co_return done;
}

}  // namespace vantrel::desktop
