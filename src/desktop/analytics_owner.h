#pragma once
// Who the queued analytics events belong to: the SHA-256 (lower-case hex) of
// the cloud login's bearer token, or "" when no token can be had. A new
// login, or a changed token, makes the events queued before it go.

#include <optional>
#include <string>

namespace vantrel::desktop {

struct AnalyticsOwner {
    std::string owner;
    std::optional<std::string> token;
};

// Reads the cloud address and the token as every cloud request does; any
// failure is no login.
AnalyticsOwner current_analytics_owner();

}  // namespace vantrel::desktop
