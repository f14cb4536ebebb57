#pragma once
// How each provider is asked for one page of a search, and how its answer
// is read: the request path and query pairs, the list of items, and whether
// more pages exist.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "online/form_query.h"

namespace vantrel::online {

struct ProviderSearchQuery {
    std::string path;  // relative to the provider's base address
    QueryPairs pairs;  // ("page", …) first
};

// The path and pairs for the provider, the requested kind (which it serves)
// and the search arguments; the orientations a provider cannot filter by
// fail with its message.
Result<ProviderSearchQuery> provider_search_query(std::string_view provider, std::string_view kind,
                                                  const Json& arguments, std::uint64_t page, std::uint64_t limit);

// The answer's list of items; "资源平台返回了不匹配的目录格式" when it is
// missing or not an array.
Result<const Json*> provider_answer_items(std::string_view provider, std::string_view kind, const Json& answer);

// Whether the provider reports pages after `page`.
bool provider_has_more_pages(std::string_view provider, const Json& answer, std::uint64_t page, std::uint64_t limit);

}  // namespace vantrel::online
