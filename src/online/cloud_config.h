#pragma once
// The desktop operation that stores the cloud address in cloud.json.

#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::online {

// Checks `url`, stores its normal form and answers {url, connected}, where
// connected says whether a token exists for it. A refused address writes
// nothing. VANTREL_CLOUD_URL still takes precedence over the stored one.
// Blocking.
Result<Json> configureCloud(std::string_view url);

}  // namespace vantrel::online
