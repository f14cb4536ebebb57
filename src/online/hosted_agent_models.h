#pragma once
// The language models the cloud service hosts for the built-in agent: the
// catalogue (fetched anew for every use, without the login token), the
// project's choice of model and reasoning effort in hosted-agent.json, and
// the configuration options the front end shows for the built-in agent.

#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::online {

// The data of "/api/agent/models", whatever JSON it is.
Task<Result<Json>> fetch_agent_models();

struct HostedModelChoice {
    std::string model;
    std::optional<std::string> effort;
};

// The project's stored model when the catalogue lists it, else the
// catalogue's default, else its first model; the stored effort when that
// model supports it, else the model's default effort.
Result<HostedModelChoice> select_hosted_model(const Json& catalogue, const Json& settings);

// What goes with every request to a hosted model: the model id and the
// extra parameters {"vantrel_price_version", "reasoning": {"effort"}}.
struct HostedAgentRequestSettings {
    std::string model;
    Json extra_parameters;
};

// With a project, its stored choice (a project or file not found counts as
// no choice).
Task<Result<HostedAgentRequestSettings>> load_hosted_agent_settings(std::optional<std::string> project_id);

struct HostedAgentSetting {
    std::string config_id;  // "model" or "effort"
    std::string value;
};

// The model option and, when the chosen model has an effort, the effort
// option. With a setting, stores it when the resulting choice takes it
// ("此模型不支持该设置" otherwise, nothing written).
Task<Result<Json>> hosted_agent_config_options(std::string project_id, std::optional<HostedAgentSetting> setting);

}  // namespace vantrel::online
