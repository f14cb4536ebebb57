/*
 * Looks through a project's animation assets for frames that were requested but not finished, and
 * passes each to the renderer in the process hook or, without one, to the motion-graphics
 * scheduler. Marker files on disk decide what is owed, so this code keeps no list of its own.
 */
#include "desktop/pending_graphic_renders.h"

#include <filesystem>
#include <system_error>

#include "base/process_hook.h"
#include "graphics/graphic_cache_render.h"
#include "store/asset_record.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;

constinit ProcessHook<GraphicCacheRenderer> graphic_cache_renderer;

bool frames_owed(const fs::path& folder) {
    // With an error code, exists answers false instead of throwing, so a marker that cannot be
    // checked counts as absent.
    std::error_code ignored;
    return fs::exists(folder / "render-request.json", ignored) && !fs::exists(folder / "frames-ready.json", ignored);
}

}  // namespace

void set_graphic_cache_renderer(GraphicCacheRenderer renderer) { graphic_cache_renderer.set(std::move(renderer)); }

void resume_pending_graphic_renders(const Json& project) {
    const std::string* project_id = json_string_member(project, "id");
    const Json* assets = json_member(project, "assets");
    if (!project_id || !assets || !assets->is_array()) return;
    for (const Json& asset : *assets) {
        if (!store::is_animation_asset(asset)) continue;
        const std::string* asset_id = json_string_member(asset, "id");
        // The dereference relies on is_animation_asset having passed, so this test must stay
        // behind that one.
        const std::string* frames_path = json_string_member(*json_member(asset, "graphic"), "framesPath");
        if (!asset_id || !frames_path || !frames_owed(*frames_path)) continue;
        if (!graphic_cache_renderer.call(*project_id, *asset_id, *frames_path))
            graphics::render_graphic_cache(*project_id, *asset_id, *frames_path);
    }
}

}  // namespace vantrel::desktop
