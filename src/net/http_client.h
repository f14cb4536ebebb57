#pragma once
// The program's one HTTP client. An exchange is sent with
// `send_http_request`, which resumes once the answer's status and headers
// have arrived; the body then comes chunk by chunk from
// `read_response_chunk`. Transfers run on one transfer thread shared by the
// process, so a waiting caller holds no thread. Dropping the response, or
// abandoning either call, aborts the transfer and closes its connection at
// once; connections are never kept for reuse.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/runtime.h"
#include "net/http_request.h"

namespace vantrel::net {

namespace detail {
class Transfer;
// Owns a running transfer: its end aborts the transfer unless it finished.
class TransferLink {
public:
    explicit TransferLink(std::shared_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
    TransferLink(TransferLink&&) noexcept = default;
    TransferLink& operator=(TransferLink&& other) noexcept;
    ~TransferLink();
    Transfer& transfer() const { return *transfer_; }
    const std::shared_ptr<Transfer>& shared() const { return transfer_; }

private:
    void abort();
    std::shared_ptr<Transfer> transfer_;
};
}  // namespace detail

class HttpResponse {
public:
    HttpResponse(detail::TransferLink link, long status, std::vector<HttpHeader> headers,
                 std::optional<std::uint64_t> content_length)
        : link_(std::move(link)), status_(status), headers_(std::move(headers)), content_length_(content_length) {}
    HttpResponse(HttpResponse&&) noexcept = default;
    HttpResponse& operator=(HttpResponse&&) noexcept = default;

    long status() const noexcept { return status_; }
    // The answer's header fields as received: the name, and the value's bytes
    // with the blanks around them removed; no decoding.
    const std::vector<HttpHeader>& headers() const noexcept { return headers_; }
    // The first field with this name (ASCII case-insensitive).
    std::optional<std::string_view> header(std::string_view name) const;
    // The length the answer states for its body, when it states one.
    std::optional<std::uint64_t> content_length() const noexcept { return content_length_; }

    detail::Transfer& transfer() const { return link_.transfer(); }
    const std::shared_ptr<detail::Transfer>& transfer_shared() const { return link_.shared(); }

private:
    detail::TransferLink link_;
    long status_;
    std::vector<HttpHeader> headers_;
    std::optional<std::uint64_t> content_length_;
};

// Sends the request; the answer (any status) once its headers are in, or the
// HTTP library's failure (no connection, TLS, time-outs, a malformed answer).
Task<Result<HttpResponse>> send_http_request(HttpRequest request);

// The next piece of the body, nullopt at its end, or the library's failure
// (the connection lost, the total time-out). Pieces are as large as what has
// arrived since the last call; trailer fields are not part of the body.
Task<Result<std::optional<std::string>>> read_response_chunk(HttpResponse& response);

// Whether the body failed because the connection closed before the length
// the answer stated: everything sent has arrived, and it is too short.
bool body_cut_short(const HttpResponse& response);

}  // namespace vantrel::net
