#pragma once
// A streaming HTTP GET: the body arrives piece by piece and goes straight to
// the caller, nothing holds the whole body. Redirects are followed; a
// transfer that stays below one byte a second for a minute fails with the
// HTTP library's message. Blocking: run it on the blocking pool.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::content {

struct HttpStreamHandlers {
    // The final response's status and stated length, once, before any piece.
    // An error stops the transfer and is returned as it is.
    std::function<Result<void>(long status, std::optional<std::uint64_t> length)> response;
    // Each received piece of the body; an error stops the transfer.
    std::function<Result<void>(std::string_view piece)> piece;
    // Called about once a second however slow the transfer, so that a stalled
    // transfer can still be stopped; an error stops it.
    std::function<Result<void>()> tick;
    // The outer message when no response arrives (name resolution, connection,
    // TLS); the library's message becomes its cause.
    std::string unreachable_message;
};

// Succeeds when the whole body was received.
Result<void> stream_http_get(const std::string& url, HttpStreamHandlers& handlers);

}  // namespace vantrel::content
