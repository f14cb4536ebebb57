#pragma once
// Owed animation frames rendered in the background of the desktop
// application, one "graphics-cache" job per frame folder at most, ever: a
// folder whose job failed or was cancelled is left to the next export.

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/runtime.h"

namespace vantrel::graphics {

// Some job of `jobs` is a "graphics-cache" job of this project, asset and
// folder, whatever its status.
bool graphics_cache_job_exists(const Json& jobs, std::string_view project_id, std::string_view asset_id,
                               std::string_view frames_folder);

// Starts the background render of the asset's frame folder unless the
// process is not the desktop application, the asset moved on to a newer
// folder, the frames are ready, or the folder had its job already. Running
// renders of the asset's older folders are asked to stop. Blocks on the file
// system and returns without waiting for the render; never fails: every
// problem just ends the scheduling. Calls run one at a time in a process.
void render_graphic_cache(const std::string& project_id, const std::string& asset_id,
                          const std::string& frames_folder);

// The background task: renders and verifies the frames of `asset` (as it was
// when scheduled) and ends `job` "done", "cancelled" or "error".
Task<void> run_graphics_cache_task(Json asset, Json job);

}  // namespace vantrel::graphics
