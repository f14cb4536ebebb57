#pragma once
// Answering a request of one of the shell's URI schemes from a response
// built in memory.

#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

namespace vantrel::shell {

struct SchemeAnswer {
    unsigned status = 404;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// Finishes `request` with `answer`; main thread only. Takes over the
// reference to `request` that the caller took when it deferred the answer.
void finish_scheme_request(WebKitURISchemeRequest* request, SchemeAnswer answer);

// The request's method, "GET" when WebKit names none.
std::string scheme_request_method(WebKitURISchemeRequest* request);
// The request's headers, in order.
std::vector<std::pair<std::string, std::string>> scheme_request_headers(WebKitURISchemeRequest* request);

}  // namespace vantrel::shell
