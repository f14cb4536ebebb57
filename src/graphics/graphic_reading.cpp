/*
 * Collects what an agent needs to edit one animation, taking the revision, the record and the
 * clips from a single document so that they agree with each other. The custom scene edit starts
 * from this answer too.
 */
#include "graphics/graphic_reading.h"

#include <string>

#include "base/json_array_copy.h"
#include "base/json_fields.h"
#include "base/timeline_clips.h"
#include "graphics/animation_schemas.h"
#include "store/asset_record.h"
#include "store/project_document.h"

namespace vantrel::graphics {

Result<Json> get_graphic(std::string_view project_id, std::string_view asset_id) {
    // Asset, graphic and clips below point into this document, so it must live until they are
    // copied into the answer.
    const Json document = TRY(store::read_project_document(project_id));
    const Json* asset = TRY(store::find_project_asset(document, asset_id));
    const Json* graphic = json_member(*asset, "graphic");
    if (!graphic || !graphic->is_object()) return Error("此素材不是可编辑动画");
    const std::string_view template_id = TRY(require_string_field(*graphic, "templateId"));
    // An animation whose template is not in the catalog cannot be read and fails here.
    Json animation_template = TRY(get_animation_template(template_id));
    const Json* clips = TRY(require_array_field(member_or_null(document, "timeline"), "clips"));

    Json answer = Json::object();
    answer["projectId"] = std::string(project_id);
    answer["revision"] = member_or_null(document, "revision");
    answer["assetId"] = std::string(asset_id);
    answer["graphic"] = *graphic;
    answer["template"] = std::move(animation_template);
    answer["clips"] = collect_json_array(clips_referring_to_asset(*clips, asset_id));
    return answer;
}

}  // namespace vantrel::graphics
