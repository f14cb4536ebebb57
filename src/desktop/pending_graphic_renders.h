#pragma once
// Animation frames owed by deferred saves (of this or another process) are
// rendered in the background of the desktop application; listing the
// projects is when it looks for them.

#include <functional>
#include <string>

#include "base/json.h"

namespace vantrel::desktop {

// Schedules the background render of one frame folder and returns at once;
// never fails. Tests set one in place of the motion-graphics scheduler
// (`graphics::render_graphic_cache`); an empty function puts that back.
using GraphicCacheRenderer =
    std::function<void(const std::string& project_id, const std::string& asset_id, const std::string& frames_path)>;
void set_graphic_cache_renderer(GraphicCacheRenderer renderer);

// For each animation asset whose frames folder holds render-request.json but
// no frames-ready.json, in asset order, schedules its render. Blocks on the
// file system; reports nothing.
void resume_pending_graphic_renders(const Json& project);

}  // namespace vantrel::desktop
