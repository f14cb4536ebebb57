#pragma once
// A candidate's item asked of its provider again before its file is
// fetched: the stored record is only trusted for the id and the kind, the
// addresses and the licence come from the provider's answer of now.

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "online/stock_credentials.h"

namespace vantrel::online {

// The item of the provider's answer mapped as a search result is
// (map_provider_item); "资源平台返回的 ID 不匹配" when its id is not `id`,
// "素材已下架" when Pixabay no longer lists it. `id` must already be a
// checked provider asset id: it becomes part of a path.
Task<Result<Json>> reread_stock_candidate(StockCredentials credentials, std::string kind, std::string id);

}  // namespace vantrel::online
