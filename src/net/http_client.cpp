/*
 * Connects a waiting coroutine to a transfer run by the transfer thread. Both sides meet in the
 * transfer's progress record, guarded by its mutex, and a wake channel tells the coroutine to look
 * again. Sending waits for the head and then moves the link that owns the transfer into the
 * response, which chunk reads go through. The lock is always released before a wait, so the
 * transfer thread can make progress.
 */
#include "net/http_client.h"

#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/ascii_case.h"
#include "net/transfer.h"

namespace vantrel::net {

namespace detail {

TransferLink& TransferLink::operator=(TransferLink&& other) noexcept {
    if (this != &other) {
        // The transfer held so far is aborted first; overwriting the pointer alone would leave it
        // running.
        abort();
        transfer_ = std::move(other.transfer_);
    }
    return *this;
}

TransferLink::~TransferLink() { abort(); }

void TransferLink::abort() {
    // Moving the pointer out leaves it null, so a second abort, or the end of a moved-from link,
    // does nothing.
    if (transfer_) abort_transfer(std::move(transfer_));
}

}  // namespace detail

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
    const std::string wanted = ascii_lowercase(name);
    for (const HttpHeader& field : headers_)
        if (ascii_lowercase(field.name) == wanted) return std::string_view(field.value);
    return std::nullopt;
}

Task<Result<HttpResponse>> send_http_request(HttpRequest request) {
    const auto executor = co_await asio::this_coro::executor;
    std::shared_ptr<detail::Transfer> transfer = CO_TRY(detail::prepare_transfer(request, executor));
    // The link exists before the start, so leaving this coroutine at any later point aborts the
    // transfer. It holds a copy of the pointer, which keeps the mutex reachable after the link has
    // moved into the response.
    detail::TransferLink link(transfer);
    detail::start_transfer(transfer);
    for (;;) {
        {
            const std::lock_guard lock(transfer->mutex);
            detail::TransferProgress& progress = transfer->progress;
            // Tested before `finished`: a short answer may be complete by now, and a failure after
            // the head is left for the body reads to report.
            if (progress.head_ready) {
                HttpResponse response(std::move(link), progress.status, progress.headers, progress.content_length);
                co_return response;
            }
            if (progress.finished) co_return Error(progress.failure.value_or("no answer"));
        }
        co_await transfer->wake.async_receive(asio::use_awaitable);
    }
}

Task<Result<std::optional<std::string>>> read_response_chunk(HttpResponse& response) {
    detail::Transfer& transfer = response.transfer();
    for (;;) {
        bool resume = false;
        std::string chunk;
        {
            const std::lock_guard lock(transfer.mutex);
            detail::TransferProgress& progress = transfer.progress;
            // Bytes that have arrived are handed over before the end or a failure is reported.
            if (progress.pending.empty()) {
                if (progress.finished) {
                    if (progress.failure) co_return Error(*progress.failure);
                    co_return std::optional<std::string>();
                }
            } else {
                chunk.swap(progress.pending);
                // Clears the flag under the lock and remembers it, so a paused transfer is resumed
                // once, after its buffer has been emptied.
                resume = std::exchange(progress.paused, false);
            }
        }
        if (!chunk.empty()) {
            if (resume) detail::resume_transfer(response.transfer_shared());
            co_return std::optional<std::string>(std::move(chunk));
        }
        co_await transfer.wake.async_receive(asio::use_awaitable);
    }
}

bool body_cut_short(const HttpResponse& response) {
    detail::Transfer& transfer = response.transfer();
    const std::lock_guard lock(transfer.mutex);
    return transfer.progress.cut_short;
}

}  // namespace vantrel::net
