/*
 * Prepares the reference material an agent reads before it composes an animation, either for one
 * catalog template or for a free scene. Each answer starts as existing JSON, the catalog entry or
 * a schema file of the renderer, and then gets explanatory members set on top. The two public
 * functions share the file reader and nothing else; no state is kept between calls.
 */
#include "graphics/animation_schemas.h"

#include <filesystem>

#include "base/files.h"
#include "graphics/animation_catalog.h"
#include "graphics/scene_limits.h"
#include "media/motion_renderer.h"

namespace vantrel::graphics {
namespace {

// The schema files ship in the folder of the renderer script.
Result<Json> read_renderer_file(std::string_view name) {
    // The folder is derived from the script that was found, so schema and renderer come from the
    // same installation. When no script is found, that error is returned and no file is opened.
    const std::filesystem::path script = TRY(media::find_motion_renderer());
    return read_json_file(script.parent_path() / name);
}

Json template_editing_notes() {
    Json notes = Json::object();
    notes["patch"] = "RFC 7396: merge nested objects, replace arrays";
    notes["overlays"] = "Additional text/badge/line/arrow/circle layers with timing and geometry";
    notes["customScenes"] =
        "Use get_animation_scene_schema, create_animation_scene and patch_animation_scene to compose your own elements "
        "and keyframes without a catalog template";
    notes["sourceCode"] = "Arbitrary JSX execution is not supported";
    return notes;
}

}  // namespace

Result<Json> get_animation_template(std::string_view template_id) {
    Json answer = TRY(find_animation_template(template_id));
    answer["parametersSchema"] = TRY(read_renderer_file("schema.json"));
    answer["editing"] = template_editing_notes();
    return answer;
}

Result<Json> get_animation_scene_schema() {
    Json answer = TRY(read_renderer_file("scene-schema.json"));
    // The members below are set by name, which needs an object; a file holding an array or a text
    // ends here.
    if (!answer.is_object()) return Error("动画场景结构文件无效");
    answer["coordinates"] =
        "Pixels in scene width/height. Group children use local coordinates. All times are absolute seconds within the "
        "animation, including grouped elements. Elements paint in array order, later on top. Default background is "
        "transparent.";
    answer["editing"] =
        "Read get_graphic before editing. Operations address stable element IDs: add (optional parentId/index), update "
        "(RFC7396 patch, arrays replace), remove (also removes group children). Unmentioned siblings and timing remain "
        "unchanged. Image elements reference imported project image assetIds, not URLs or file paths. Chart data must "
        "come from user material; never invent unreadable values.";
    // Set after the file was read, so a "limits" member in the file itself would be replaced.
    answer["limits"] = scene_limits_json();
    return answer;
}

}  // namespace vantrel::graphics
