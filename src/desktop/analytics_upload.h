#pragma once
// One upload of analytics events: a POST to "/api/analytics" of the cloud
// service, answered in the service's envelope {code, message, data}.

#include <optional>
#include <string>

#include "base/json.h"
#include "base/runtime.h"
#include "online/cloud_http.h"

namespace vantrel::desktop {

// The `accepted` array of a 2xx answer whose code is the integer 0; nothing
// for a failed request or any other answer. With a token, it goes along as
// the bearer token.
Task<std::optional<Json>> upload_analytics_events(const online::CloudHttpClient& client, const std::string& base_url,
                                                  const Json& body, const std::optional<std::string>& token);

}  // namespace vantrel::desktop
