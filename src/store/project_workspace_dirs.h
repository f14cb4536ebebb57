#pragma once
// The folders every project keeps beside project.json for agents and the
// user: documents, generated, media, exports, and internal .vantrel state.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace vantrel::store {

// The project's folder, after recording the root that holds it and making
// sure that each workspace folder exists as a real directory (not a link).
Result<std::filesystem::path> ensure_project_workspace_dirs(std::string_view project_id);

}  // namespace vantrel::store
