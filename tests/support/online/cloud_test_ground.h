#pragma once
// The ground of a cloud test: a temporary data directory, none of the
// cloud's variables or the proxies of the environment, a clean credential
// cache, and the cloud stand-in on the built-in cloud host, which the HTTP
// layer reaches through its seams.

#include <string>

#include "tests/support/cloud_stand_in.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

// The host of the built-in cloud address.
std::string default_cloud_host();

class CloudTestGround {
public:
    CloudTestGround();
    ~CloudTestGround();

    TempHome home;

private:
    ScopedEnv no_url_{"VANTREL_CLOUD_URL", std::nullopt};
    ScopedEnv no_token_{"VANTREL_CLOUD_TOKEN", std::nullopt};
    ScopedEnv no_https_proxy_{"https_proxy", std::nullopt};
    ScopedEnv no_https_proxy_upper_{"HTTPS_PROXY", std::nullopt};
    ScopedEnv no_all_proxy_{"all_proxy", std::nullopt};
    ScopedEnv no_all_proxy_upper_{"ALL_PROXY", std::nullopt};

public:
    HttpsStandIn server{{default_cloud_host()}};
    CloudStandIn cloud{server, default_cloud_host()};
    const std::string origin;

private:
    StandInSeams seams_{server};
};

}  // namespace vantrel::testing
