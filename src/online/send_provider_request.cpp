/*
 * Turns credentials, path and query into an authorised request and hands its address and headers
 * to the guarded fetch, which yields the JSON. A request that cannot be built returns its error
 * before anything is sent.
 */
#include "online/send_provider_request.h"

#include "online/provider_request.h"

namespace vantrel::online {

Task<Result<Json>> send_provider_request(StockCredentials credentials, std::string path, QueryPairs query,
                                         GuardedClientSettings settings) {
    const ProviderRequest request = CO_TRY(build_provider_request(credentials, path, query));
    std::vector<net::HttpHeader> headers;
    for (const auto& [name, value] : request.headers) headers.push_back({name, value});
    co_return co_await fetch_stock_json(credentials.provider, std::string(request.url.buffer()), std::move(headers),
                                        std::move(settings));
}

}  // namespace vantrel::online
