#pragma once
// The desktop operation that stores or removes a provider's credentials.

#include "base/json.h"
#include "base/result.h"

namespace vantrel::online {

// Takes {provider, apiKey?, accessToken?}: a text stores the trimmed value
// (an empty one removes the item), an absent member is left alone. The kinds
// are handled in that order and one stored stays when the next fails.
// Answers the provider list read afterwards. Blocking.
Result<Json> configureStockProvider(const Json& args);

}  // namespace vantrel::online
