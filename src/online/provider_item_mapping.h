#pragma once
// One item of a provider's search answer as the system's own candidate:
// title, author, pages, file addresses, licence and attribution, every
// address checked against the provider's allow-list. No I/O.

#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "online/stock_credentials.h"

namespace vantrel::online {

// The stored form of a candidate without candidateId, projectId and
// createdAt, for the requested kind ("music" is stored as "audio"); the
// failure of this one item otherwise.
Result<Json> map_provider_item(const StockCredentials& credentials, std::string_view kind, const Json& item);

}  // namespace vantrel::online
