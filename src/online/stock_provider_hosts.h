#pragma once
// Where each provider lives: the base address its requests are resolved
// against, and the closed list of hosts any address fetched for it may name.

#include <span>
#include <string_view>

#include <boost/url/url_view_base.hpp>

namespace vantrel::online {

struct StockProviderHosts {
    std::string_view provider;
    // An HTTPS origin ending in "/"; request paths are relative to it.
    std::string_view base_address;
    // Compared for equality with an address's host.
    std::span<const std::string_view> hosts;
    // A host ending in "." and this domain is allowed too (Pexels' video CDN);
    // empty for the others.
    std::string_view cdn_domain;
};

// The provider's entry, or null for an id outside the provider table.
const StockProviderHosts* stock_provider_hosts(std::string_view provider);

// True when the address is https on port 443, carries no user name or
// password, and names one of the provider's hosts. An unknown provider
// allows nothing.
bool is_allowed_stock_url(const boost::urls::url_view_base& url, std::string_view provider);

}  // namespace vantrel::online
