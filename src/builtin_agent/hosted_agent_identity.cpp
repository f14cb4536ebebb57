/*
 * Works out where the hosted agent is reached and describes the agent as JSON, both from the same
 * cloud address and token lookups. The first function fails when a lookup does; the second leaves
 * the matching member empty.
 */
#include "builtin_agent/hosted_agent_identity.h"

#include "base/hash.h"
#include "online/cloud_address.h"
#include "online/cloud_credentials.h"

namespace vantrel::builtin_agent {

namespace {
constexpr const char* kDefaultHostedModel = "vantrel-auto";
}

Result<HostedAgentEndpoint> resolve_hosted_agent_endpoint() {
    const std::string base = TRY(online::resolve_cloud_base_url());
    // Only the check matters here: the token is not part of the returned endpoint.
    TRY(online::require_cloud_token(base));
    return HostedAgentEndpoint{base + "/api/agent/v1", kDefaultHostedModel};
}

Json build_builtin_agent_identity() {
    auto base = online::resolve_cloud_base_url();
    const std::string endpoint = base.ok() ? *base : std::string();
    std::string account;
    if (base.ok()) {
        auto token = online::require_cloud_token(*base);
        // The identity carries a hash, so it changes with the token without containing it.
        if (token.ok()) account = sha256_hex(*token);
    }
    Json identity = Json::object();
    identity["runtime"] = "viz";
    identity["version"] = "0.42.0";
    identity["schema"] = 2;
    identity["endpoint"] = endpoint;
    identity["model"] = kDefaultHostedModel;
    identity["account"] = account;
    identity["priceVersion"] = "agent-2026-10-01-v1";
    return identity;
}

}  // namespace vantrel::builtin_agent
