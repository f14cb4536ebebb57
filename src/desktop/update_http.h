#pragma once
// The one HTTP exchange the self-updater makes, over the program's HTTP
// client: a GET that follows redirects, whose status and stated length come
// first, then the body piece by piece. Abandoning the awaiting task stops
// the transfer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::desktop {

struct UpdateHttpHandlers {
    // The answer's status and Content-Length, once, before any piece; an
    // error ends the exchange with it.
    std::function<Result<void>(long status, std::optional<std::uint64_t> content_length)> response;
    std::function<Result<void>(std::string_view piece)> piece;
};

// Succeeds when the whole body arrived within `timeout`.
Task<Result<void>> get_update_resource(std::string url, std::chrono::seconds timeout, UpdateHttpHandlers& handlers);

// "500 Internal Server Error": the status code and its standard reason.
std::string http_status_text(long status);

}  // namespace vantrel::desktop
