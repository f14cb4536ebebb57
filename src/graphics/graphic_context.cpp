/*
 * Checks the animation context sent along with a request and rebuilds it as a small record. Size
 * and project come first, then the template, the times, the save position, the patched names and
 * the edited asset, each check returning its own error. The record is assembled only after all of
 * them have passed. The functions work on their arguments alone and keep no state.
 */
#include "graphics/graphic_context.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/json_fields.h"
#include "graphics/animation_catalog.h"
#include "store/asset_record.h"

namespace vantrel::graphics {
namespace {

constexpr std::size_t kMaxContextBytes = 32768;
// The longest animation, and the timeline's 24-hour bound.
constexpr double kMaxDurationSeconds = 60;
constexpr double kTimelineEndSeconds = 86400;

// What a pending edit may touch; overlays and scenes are not handed over.
constexpr std::array<std::string_view, 17> kPatchableParameters = {
    "text",         "subtitle",           "value",  "decimals", "prefix", "suffix",    "items",  "source",
    "imageAssetId", "secondImageAssetId", "accent", "theme",    "mode",   "placement", "fontScale", "radius",
    "motion"};

// Names must match exactly, including upper and lower case.
bool is_patchable(std::string_view name) {
    return std::find(kPatchableParameters.begin(), kPatchableParameters.end(), name) != kPatchableParameters.end();
}

// Absent and null both mean a new animation.
Result<void> check_edited_asset(const Json& document, const Json* asset_id, std::string_view template_id) {
    if (!asset_id || asset_id->is_null()) return ok();
    if (!asset_id->is_string()) return Error("动画素材 ID 无效");
    const Json* asset = TRY(store::find_project_asset(document, asset_id->get_ref<const std::string&>()));
    const Json* graphic = json_member(*asset, "graphic");
    // An asset without a graphic or without a textual templateId leaves this null and is reported
    // as a mismatch below.
    const std::string* asset_template = graphic ? json_string_member(*graphic, "templateId") : nullptr;
    return ensure_condition(asset_template && *asset_template == template_id, "动画素材与模板不一致");
}

// The id outranks insert: with an id, insert false still means "edit". Without one, false gives
// "create", while true, null and absent give "insert". An id of another type was refused by
// check_edited_asset before.
std::string_view action_of(const Json* asset_id, const Json* insert) {
    if (asset_id && asset_id->is_string()) return "edit";
    if (insert && insert->is_boolean() && !insert->get<bool>()) return "create";
    return "insert";
}

}  // namespace

Result<Json> parse_graphic_context(std::string_view project_id, const Json& document, const Json& context) {
    // Measured on the compact text before any member is read.
    TRY(ensure_condition(context.is_object() && to_compact_json(context).size() <= kMaxContextBytes,
                         "动画上下文无效或过大"));
    const std::string* context_project = json_string_member(context, "projectId");
    TRY(ensure_condition(context_project && *context_project == project_id, "动画上下文不属于当前项目"));
    const std::string_view template_id = TRY(require_string_field(context, "templateId"));
    const Json animation_template = TRY(find_animation_template(template_id));
    const double at = TRY(get_number_field(context, "at"));
    const double duration = TRY(get_number_field(context, "duration"));
    // Both ends are inclusive: at 86395 with duration 5 ends at 86400 and passes, with duration
    // 5.5 it ends at 86400.5 and fails.
    TRY(ensure_condition(at >= 0 && duration >= 0.1 && duration <= kMaxDurationSeconds &&
                             at + duration <= kTimelineEndSeconds,
                         "动画时间无效"));
    const Json* insert = json_member(context, "insert");
    TRY(ensure_condition(!insert || insert->is_null() || insert->is_boolean(), "动画保存位置无效"));
    const Json* patch = json_member(context, "contentPatch");
    // The object is required but may be empty, which means no content change.
    TRY(ensure_condition(patch && patch->is_object(), "需要内容修改对象"));
    // Only the names are checked, and the values are passed on as sent. A patch with "text"
    // passes; one with "overlays" fails as a whole instead of losing that member.
    for (const auto& [name, value] : patch->items())
        TRY(ensure_condition(is_patchable(name), "上下文只能包含动画参数修改"));
    const Json* asset_id = json_member(context, "assetId");
    TRY(check_edited_asset(document, asset_id, template_id));

    // Built from nothing rather than copied from the context, so unexpected members of the context
    // do not reach the agent.
    Json attached = Json::object();
    attached["projectId"] = std::string(project_id);
    attached["templateId"] = std::string(template_id);
    // Taken from the catalog entry, not from what the front end sent.
    attached["templateName"] = member_or_null(animation_template, "name");
    // An absent id becomes null, so the record has the same members for new and edited animations.
    attached["assetId"] = asset_id ? *asset_id : Json();
    attached["action"] = std::string(action_of(asset_id, insert));
    attached["at"] = at;
    attached["duration"] = duration;
    attached["contentPatch"] = *patch;
    return attached;
}

}  // namespace vantrel::graphics
