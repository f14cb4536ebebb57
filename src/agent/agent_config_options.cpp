#include "agent/agent_config_options.h"

namespace vantrel::agent {

Task<Result<Json>> agent_config_options(std::string, std::string, AcpTimings) { co_return Error("agent configuration options are not available yet"); }

Task<Result<Json>> set_agent_config_option(std::string, std::string, std::string, std::string, AcpTimings) {
    co_return Error("agent configuration options are not available yet");
}

Result<void> save_selected_agent_config(const std::string&, const std::string&, const Json&) {
    return Error("agent configuration options are not available yet");
}

}  // namespace vantrel::agent
