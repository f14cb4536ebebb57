#pragma once
// One editable animation of a project as an agent reads it before editing.

#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::graphics {

// {projectId, revision, assetId, graphic, template, clips} from one read of
// the project document: the asset's animation record, its template as
// get_animation_template answers it, and the timeline clips showing it.
Result<Json> get_graphic(std::string_view project_id, std::string_view asset_id);

}  // namespace vantrel::graphics
