#pragma once
// Every request to a stock provider goes through here: each address (the
// first and every redirect target) must be on the provider's allow-list and
// resolve only to public addresses, and the connection goes to exactly the
// addresses checked, never through a proxy. Redirects are followed here, at
// most 5, each hop checked again. Provider statuses become fixed messages.

#include <chrono>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "net/host_lookup.h"
#include "net/http_client.h"

namespace vantrel::online {

struct GuardedClientSettings {
    // Runs on the blocking pool; the system resolver (or the tests' override).
    net::HostLookup lookup = net::lookup_host_addresses;
    std::chrono::milliseconds lookup_limit{10'000};
    std::chrono::milliseconds connect_timeout{10'000};
    // Per attempt, from connecting until the last byte of the body.
    std::chrono::milliseconds total_timeout{120'000};
};

// A response with a status from 200 to 299 and its body unread.
Task<Result<net::HttpResponse>> guarded_stock_get(std::string provider, std::string address,
                                                  std::vector<net::HttpHeader> headers,
                                                  GuardedClientSettings settings = {});

// The body of guarded_stock_get parsed as one JSON value, at most 4 MiB.
Task<Result<Json>> fetch_stock_json(std::string provider, std::string address, std::vector<net::HttpHeader> headers,
                                    GuardedClientSettings settings = {});

}  // namespace vantrel::online
