/*
 * Derives the owner id from the cloud token and returns both, or neither.
 */
#include "desktop/analytics_owner.h"

#include "base/hash.h"
#include "online/cloud_address.h"
#include "online/cloud_credentials.h"

namespace vantrel::desktop {

AnalyticsOwner current_analytics_owner() {
    const Result<std::string> base_url = online::resolve_cloud_base_url();
    if (!base_url.ok()) return {};
    Result<std::string> token = online::require_cloud_token(*base_url);
    if (!token.ok()) return {};
    // Hashed before the token is moved out, since the move may leave it empty.
    std::string owner = sha256_hex(*token);
    return {std::move(owner), std::move(token).value()};
}

}  // namespace vantrel::desktop
