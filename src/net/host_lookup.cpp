/*
 * Resolves a host either from the test override or through getaddrinfo, and can bound the wait for
 * such a blocking call. The bounded form runs the lookup on the pool and races its answer against
 * a timer. The two sides share only a channel, which outlives whichever of them ends first.
 */
#include "net/host_lookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "net/test_seams.h"

namespace vantrel::net {

namespace {

using Addresses = std::vector<boost::asio::ip::address>;
using LookupOutcome = std::optional<Result<Addresses>>;
using LookupChannel = asio::experimental::concurrent_channel<void(boost::system::error_code, LookupOutcome)>;

Result<Addresses> addresses_from_text(const std::vector<std::string>& texts) {
    Addresses addresses;
    for (const std::string& text : texts) {
        boost::system::error_code error;
        const auto address = boost::asio::ip::make_address(text, error);
        // One malformed address fails the whole list; the ones before it are not returned.
        if (error) return Error("invalid address " + text);
        addresses.push_back(address);
    }
    return addresses;
}

Result<Addresses> system_lookup(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int code = ::getaddrinfo(host.c_str(), "443", &hints, &found); code != 0) return Error(gai_strerror(code));
    // Frees the list on each way out; the loop below only walks it.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
    Addresses addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        boost::asio::ip::tcp::endpoint endpoint;
        // An entry larger than the endpoint's storage is skipped, as the memcpy would run past its
        // end.
        if (entry->ai_addrlen > endpoint.capacity()) continue;
        std::memcpy(endpoint.data(), entry->ai_addr, entry->ai_addrlen);
        endpoint.resize(entry->ai_addrlen);
        // Repeats are dropped and the resolver's order is kept.
        if (std::find(addresses.begin(), addresses.end(), endpoint.address()) == addresses.end())
            addresses.push_back(endpoint.address());
    }
    return addresses;
}

Task<LookupOutcome> receive(std::shared_ptr<LookupChannel> channel) {
    co_return co_await channel->async_receive(asio::use_awaitable);
}

}  // namespace

Result<Addresses> lookup_host_addresses(const std::string& host) {
    // An override that covers the host with an empty list still counts, so the system resolver is
    // not asked.
    if (const auto overridden = test_resolved_addresses(host)) return addresses_from_text(*overridden);
    return system_lookup(host);
}

Task<std::optional<Result<Addresses>>> lookup_host_within(HostLookup lookup, std::string host,
                                                          std::chrono::milliseconds limit) {
    const auto executor = co_await asio::this_coro::executor;
    // Room for one message lets the worker leave its answer even when nobody is receiving at that
    // moment.
    auto channel = std::make_shared<LookupChannel>(executor, 1);
    // The task owns copies of all it uses, since it may still run after this coroutine has
    // returned.
    asio::post(blocking_pool(), [channel, lookup = std::move(lookup), host = std::move(host)] {
        channel->try_send(boost::system::error_code{}, LookupOutcome(lookup(host)));
    });
    auto raced = co_await race_cancellable(receive(channel), sleep_for(limit));
    if (!raced) co_return std::nullopt;
    co_return std::move(*raced);
}

}  // namespace vantrel::net
