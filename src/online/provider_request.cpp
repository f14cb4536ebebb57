/*
 * Builds the address and headers of a provider call from the credentials, a path and query pairs,
 * and sends nothing. The provider's name selects the base address, the form of the credential and
 * where it goes. An unknown provider, an address that cannot be resolved or a credential unfit for
 * a header ends the build with an error.
 */
#include "online/provider_request.h"

#include "net/header_value.h"
#include "net/url.h"
#include "online/stock_provider_hosts.h"

namespace vantrel::online {
namespace {

std::string authorization_value(const StockCredentials& credentials) {
    const std::string& provider = credentials.provider;
    if (provider == "pexels") return credentials.api_key;
    if (provider == "unsplash") return "Client-ID " + credentials.api_key;
    // An access token takes precedence, and the API key is used only when there is none.
    if (provider == "freesound")
        return credentials.access_token.empty() ? "Token " + credentials.api_key
                                                : "Bearer " + credentials.access_token;
    return {};  // openverse sends none; pixabay's key travels in the query
}

Result<boost::urls::url> resolve_against_base(std::string_view base_address, std::string_view path) {
    const boost::urls::url base = TRY(net::parse_absolute_url(base_address));
    return net::resolve_url_reference(base, path);
}

}  // namespace

Result<ProviderRequest> build_provider_request(const StockCredentials& credentials, std::string_view path,
                                               const QueryPairs& query) {
    const StockProviderHosts* hosts = stock_provider_hosts(credentials.provider);
    if (!hosts) return Error("未知素材平台");
    ProviderRequest request{.url = TRY(resolve_against_base(hosts->base_address, path))};
    if (credentials.provider == "pixabay") append_form_pairs(request.url, {{"key", credentials.api_key}});
    const std::string authorization = authorization_value(credentials);
    // The value is empty for openverse and pixabay, so this check has to let empty text through.
    // The next line then leaves the header out.
    if (!net::is_valid_header_value(authorization)) return Error("平台凭据格式无效");
    if (!authorization.empty()) request.headers.emplace_back("Authorization", authorization);
    if (credentials.provider == "unsplash") request.headers.emplace_back("Accept-Version", "v1");
    append_form_pairs(request.url, query);
    return request;
}

}  // namespace vantrel::online
