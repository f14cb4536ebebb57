#pragma once
// search_online_assets: up to five providers searched at once for one
// project; every candidate stored in the project, answers cached for a day.

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "online/stock_credentials.h"

namespace vantrel::online {

// The tool's result {results, providers, query, kind, page}; fails only for
// invalid arguments, an invalid providers list or a missing project.
Task<Result<Json>> search_online_assets(Json arguments);

// The providers to ask, in byte order without repeats: every provider that
// serves the kind when "providers" is absent.
Result<std::vector<std::string>> select_stock_providers(const Json& arguments, std::string_view kind);

struct ProviderCandidates {
    std::vector<Json> candidates;  // returned form
    bool more = false;
};

Task<Result<ProviderCandidates>> search_stock_provider(std::string provider, std::string kind, std::string project_id,
                                                       Json arguments);

// The cache and request part of a provider's search.
Task<Result<ProviderCandidates>> fetch_provider_candidates(StockCredentials credentials, std::string project_id,
                                                           Json arguments);

}  // namespace vantrel::online
