#pragma once
// Saving an editable animation: the arguments checked against the project,
// the parameters merged, a "graphics" job, the render into a new frame
// folder, and the asset (with an optional clip) stored in one undoable
// transaction.

#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::graphics {

// Some clip of `clips` shows `asset_id` past `duration` (by more than 1 ms).
bool clip_of_asset_extends_past(const Json& clips, std::string_view asset_id, double duration);

// The tool arguments of save_graphic / patch_graphic (patch mode merges
// "patch" into the stored parameters); {project, asset, clipId}. Nothing is
// written before every argument has passed.
Task<Result<Json>> save_motion_graphic(Json arguments, bool patch_mode);

}  // namespace vantrel::graphics
