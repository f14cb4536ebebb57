#pragma once
// Redirects, for the callers that follow them: the client itself never does.

#include <optional>
#include <string_view>

#include "base/result.h"
#include "base/runtime.h"
#include "net/http_client.h"

namespace vantrel::net {

// The answer's Location when it is usable as it stands: present, and every
// byte a tab or in 32 to 126 (no decoding is guessed for other bytes).
std::optional<std::string_view> usable_location(const HttpResponse& response);

// Sends `request` (a GET: the method is kept on every hop) and follows 301, 302, 303, 307 and 308 answers with a
// usable Location, at most `max_redirects` times, resolving each target
// against the address before it. A change of origin drops the request's
// headers, so that an authorisation never reaches another host. The last
// answer is returned whatever its status; one redirect too many fails.
Task<Result<HttpResponse>> send_following_redirects(HttpRequest request, int max_redirects);

}  // namespace vantrel::net
