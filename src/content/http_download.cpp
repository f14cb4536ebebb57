/*
 * Runs one blocking GET through libcurl's easy interface and passes what arrives to the caller's
 * handlers. Curl's callbacks share one state object: they reach the handlers through it and leave
 * there the handler error that made them stop. The response is announced lazily, by the first body
 * data or, if none came, once the transfer has ended. An error status such as 404 still counts as
 * a response, for the handler to judge.
 */
#include "content/http_download.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace vantrel::content {

namespace {

constexpr long kLowSpeedBytesPerSecond = 1;
constexpr long kLowSpeedSeconds = 60;

struct TransferState {
    CURL* curl = nullptr;
    HttpStreamHandlers* handlers = nullptr;
    bool responded = false;
    // The handler's error that stopped the transfer.
    std::optional<Error> stopped;
};

Result<void> announce_response(TransferState& state) {
    if (state.responded) return {};
    // Set before the handler runs, so a later piece or the end of the transfer does not announce
    // the response again.
    state.responded = true;
    long status = 0;
    curl_easy_getinfo(state.curl, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(state.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    std::optional<std::uint64_t> stated;
    // Curl gives -1 when no length was stated; the handler then gets an empty optional, while a
    // stated 0 stays 0.
    if (length >= 0) stated = static_cast<std::uint64_t>(length);
    return state.handlers->response(status, stated);
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& state = *static_cast<TransferState*>(user);
    const std::size_t bytes = size * count;
    Result<void> handled = announce_response(state);
    if (handled.ok()) handled = state.handlers->piece(std::string_view(data, bytes));
    if (handled.ok()) return bytes;
    state.stopped = std::move(handled).error();
    return CURL_WRITEFUNC_ERROR;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& state = *static_cast<TransferState*>(user);
    Result<void> ticked = state.handlers->tick();
    if (ticked.ok()) return 0;
    state.stopped = std::move(ticked).error();
    // Any non-zero value makes curl abort the transfer.
    return 1;
}

void initialise_library_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Result<void> stream_http_get(const std::string& url, HttpStreamHandlers& handlers) {
    initialise_library_once();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return Error("curl_easy_init failed").wrap(handlers.unreachable_message);
    TransferState state{curl.get(), &handlers};
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    // Keeps curl from using signals for timeouts, which is unsafe in a process with several
    // threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);

    const CURLcode code = curl_easy_perform(curl.get());
    // Looked at before curl's code, which would only say that a callback broke off the transfer.
    if (state.stopped) return std::move(*state.stopped);
    if (code == CURLE_OK) return announce_response(state);
    Error failure(error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(code)));
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // Without any status no server answered, so the failure gets the outer message; a later break
    // keeps curl's own text.
    if (status == 0 && !state.responded) return std::move(failure).wrap(handlers.unreachable_message);
    return failure;
}

}  // namespace vantrel::content
