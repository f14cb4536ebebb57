#include "tools/tool_catalog.h"

#include <algorithm>
#include <array>

#include "tools/catalog_groups.h"

namespace vantrel::tools {
namespace {

// Two passes by name over the finished list, as the stock and the cloud
// generation tools reach services outside this machine.
constexpr std::array<std::string_view, 2> kStockOpenWorldTools = {"search_online_assets", "import_online_asset"};
constexpr std::array<std::string_view, 10> kGenerationOpenWorldTools = {
    "generate_image",         "generate_video",
    "generate_music",         "get_generation_job",
    "list_generation_jobs",   "list_generation_models",
    "quote_image_generation", "quote_video_generation",
    "quote_music_generation", "upload_generation_reference"};

template <std::size_t N>
void mark_open_world(Json& catalog, const std::array<std::string_view, N>& names) {
    for (Json& descriptor : catalog) {
        const std::string* name = json_string_member(descriptor, "name");
        if (!name || std::find(names.begin(), names.end(), *name) == names.end()) continue;
        if (Json* annotations = json_member(descriptor, "annotations")) (*annotations)["openWorldHint"] = true;
    }
}

}  // namespace

Json build_tool_catalog() {
    const SharedSchemaNodes nodes;
    Json catalog = Json::array();
    append_skill_and_generation_tools(catalog, nodes);
    append_project_tools(catalog, nodes);
    append_asset_and_timeline_tools(catalog, nodes);
    append_cover_tools(catalog, nodes);
    append_transcript_and_caption_tools(catalog, nodes);
    append_animation_and_graphic_tools(catalog, nodes);
    append_story_plan_and_export_tools(catalog, nodes);
    append_stock_media_tools(catalog, nodes);
    mark_open_world(catalog, kStockOpenWorldTools);
    mark_open_world(catalog, kGenerationOpenWorldTools);
    return catalog;
}

const Json* find_tool_descriptor(const Json& catalog, std::string_view name) {
    if (!catalog.is_array()) return nullptr;
    for (const Json& descriptor : catalog) {
        const std::string* candidate = json_string_member(descriptor, "name");
        if (candidate && *candidate == name) return &descriptor;
    }
    return nullptr;
}

}  // namespace vantrel::tools
