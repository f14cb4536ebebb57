/*
 * Looks templates up by id in a freshly parsed catalogue, with the custom scene built in code as
 * an entry of its own.
 */
#include "graphics/animation_catalog.h"

#include "graphics/builtin_catalog_text.h"
#include "store/asset_record.h"

namespace vantrel::graphics {
namespace {

// Members in the order every template entry keeps.
Json custom_scene_template() {
    Json motion = Json::object();
    motion["entrance"] = "none";
    motion["exitDuration"] = 0u;
    Json defaults = Json::object();
    defaults["text"] = "自定义 MG 场景";
    defaults["mode"] = "overlay";
    defaults["motion"] = std::move(motion);
    Json entry = Json::object();
    entry["id"] = kCustomSceneTemplateId;
    entry["name"] = "自定义 MG 场景";
    entry["category"] = "自定义动画";
    entry["description"] = "Agent 自行组合元素、图片、图表与关键帧";
    entry["effect"] = "独立场景 · 持续编辑";
    entry["version"] = 1u;
    entry["engine"] = store::kAnimationEngine;
    entry["duration"] = 7u;
    entry["fields"] = Json::array();
    entry["defaults"] = std::move(defaults);
    return entry;
}

}  // namespace

Json builtin_animation_catalog() {
    // The text is part of the program: a parse failure is a build defect.
    return MUST(parse_json(builtin_catalog_text()).context("built-in catalog"));
}

Result<Json> find_animation_template(std::string_view id) {
    // Tested first, so a catalogue entry with the same id could never be reached.
    if (id == kCustomSceneTemplateId) return custom_scene_template();
    // The loop keeps the parsed temporary alive until it ends, and as nobody else holds it, the
    // matching entry can be moved out instead of copied.
    for (Json& entry : builtin_animation_catalog()) {
        // An entry whose id is missing or not a string is passed over, not treated as an error.
        const std::string* entry_id = json_string_member(entry, "id");
        if (entry_id && *entry_id == id) return std::move(entry);
    }
    return Error("未知动画模板");
}

}  // namespace vantrel::graphics
