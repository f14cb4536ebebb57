#pragma once
// A provider request sent: the address and authorisation of
// build_provider_request, through the guarded client, the answer as JSON.

#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "online/form_query.h"
#include "online/guarded_stock_client.h"
#include "online/stock_credentials.h"

namespace vantrel::online {

Task<Result<Json>> send_provider_request(StockCredentials credentials, std::string path, QueryPairs query,
                                         GuardedClientSettings settings = {});

}  // namespace vantrel::online
