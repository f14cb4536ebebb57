#pragma once
// A provider request before it is sent: the absolute address with the
// provider's authorisation and the headers to send with it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/url/url.hpp>

#include "base/result.h"
#include "online/form_query.h"
#include "online/stock_credentials.h"

namespace vantrel::online {

struct ProviderRequest {
    boost::urls::url url;
    // Name and value, in the order they are sent.
    std::vector<std::pair<std::string, std::string>> headers;
};

// Resolves `path` against the provider's base address (an absolute address
// stays as it is), adds the provider's authorisation (Pixabay's key as the
// first query pair, a header for the others) and then the query pairs.
Result<ProviderRequest> build_provider_request(const StockCredentials& credentials, std::string_view path,
                                               const QueryPairs& query);

}  // namespace vantrel::online
