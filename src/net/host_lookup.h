#pragma once
// Name resolution for callers that check addresses before they connect.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/ip/address.hpp>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::net {

using HostLookup = std::function<Result<std::vector<boost::asio::ip::address>>(const std::string& host)>;

// Every address the system resolver gives for the host (TCP, port 443), or
// its error; in builds made for the tests, the resolver override when it
// covers the host. Blocking.
Result<std::vector<boost::asio::ip::address>> lookup_host_addresses(const std::string& host);

// Runs `lookup` on the blocking pool and waits at most `limit`, measured
// here: nullopt when the limit passed first. A lookup still running then is
// abandoned, never awaited; its answer is dropped when it comes.
Task<std::optional<Result<std::vector<boost::asio::ip::address>>>> lookup_host_within(HostLookup lookup,
                                                                                      std::string host,
                                                                                      std::chrono::milliseconds limit);

}  // namespace vantrel::net
