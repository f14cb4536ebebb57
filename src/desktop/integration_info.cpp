/*
 * Describes one executable path in two forms: command lines in which the path is quoted for a
 * shell, and a configuration entry that holds it unquoted because command and arguments are
 * separate fields there.
 */
#include "desktop/integration_info.h"

#include "base/executable_path.h"
#include "base/posix_quote.h"

namespace vantrel::desktop {

Json integration_info_for(const std::string& executable) {
    // A path such as /opt/my app/vantrel has to stay one shell word despite its space.
    const std::string quoted = posix_single_quoted(executable);
    Json server = Json::object();
    server["command"] = executable;
    server["args"] = Json::array({"mcp"});
    Json servers = Json::object();
    servers["vantrel"] = std::move(server);
    Json config = Json::object();
    config["mcpServers"] = std::move(servers);

    Json info = Json::object();
    info["codex"] = "codex mcp add vantrel -- " + quoted + " mcp";
    info["claude"] = "claude mcp add --transport stdio vantrel -- " + quoted + " mcp";
    info["config"] = to_pretty_json(config);
    return info;
}

Json integration_info() {
    const auto executable = current_executable_path();
    return integration_info_for(executable ? executable->string() : std::string());
}

}  // namespace vantrel::desktop
