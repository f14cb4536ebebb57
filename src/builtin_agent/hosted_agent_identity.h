#pragma once
// What ties the built-in agent to the logged-in cloud account: where its
// model requests go (resolving it proves a login exists), and the identity
// a saved built-in conversation was made with. Neither is cached: a new
// login, another token or another address counts at once.

#include <string>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::builtin_agent {

struct HostedAgentEndpoint {
    std::string endpoint;  // the cloud base address + "/api/agent/v1"
    std::string model;     // "vantrel-auto"
};

// The cloud settings' error, such as "请先登录 Vantrel 账户" without a login.
Result<HostedAgentEndpoint> resolve_hosted_agent_endpoint();

// {"runtime", "version", "schema", "endpoint", "model", "account",
// "priceVersion"}: "account" is the SHA-256 of the bearer token, never the
// token; what cannot be resolved is "". Never fails.
Json build_builtin_agent_identity();

}  // namespace vantrel::builtin_agent
