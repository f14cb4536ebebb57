#include "store/agent_workspace.h"

#include <system_error>

#include "store/data_directory.h"
#include "store/project_lookup.h"

namespace vantrel::store {

Result<std::filesystem::path> agent_workspace_dir(std::string_view project_id) {
    const std::string id = TRY(parse_project_id(project_id));
    // Projects of the earlier layout keep their agent state in the data directory.
    std::filesystem::path earlier = resolve_data_directory() / "agent-workspaces" / id;
    std::error_code ec;
    if (std::filesystem::exists(earlier, ec)) return earlier;
    return TRY(find_project_directory(id)) / ".vantrel" / "agent";
}

}  // namespace vantrel::store
