#include "tools/tool_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "golden_file.h"

namespace vantrel::tools {
namespace {

std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

const Json& tool(const Json& catalog, std::string_view name) {
    const Json* descriptor = find_tool_descriptor(catalog, name);
    EXPECT_NE(descriptor, nullptr) << name;
    static const Json missing = Json::object();
    return descriptor ? *descriptor : missing;
}

const Json& property(const Json& catalog, std::string_view name, const std::string& member) {
    return tool(catalog, name)["inputSchema"]["properties"][member];
}

std::set<std::string> names_where(const Json& catalog, const char* hint) {
    std::set<std::string> names;
    for (const Json& descriptor : catalog)
        if (descriptor["annotations"][hint].get<bool>()) names.insert(descriptor["name"].get<std::string>());
    return names;
}

TEST(ToolCatalog, CompactJsonMatchesGolden) {
    testing::expect_matches_golden("tool_catalog.json", to_compact_json(build_tool_catalog()) + "\n");
}

TEST(ToolCatalog, HoldsTheSixtyEightToolsInOrder) {
    const std::vector<std::string> expected = {"list_skills",
                                               "read_skill",
                                               "list_generation_models",
                                               "quote_image_generation",
                                               "upload_generation_reference",
                                               "generate_image",
                                               "prepare_media_generation",
                                               "quote_video_generation",
                                               "generate_video",
                                               "quote_music_generation",
                                               "generate_music",
                                               "get_generation_job",
                                               "list_generation_jobs",
                                               "doctor",
                                               "list_projects",
                                               "create_project",
                                               "import_video",
                                               "get_project",
                                               "get_project_workspace",
                                               "list_project_files",
                                               "read_project_file",
                                               "write_project_file",
                                               "rename_project",
                                               "delete_project",
                                               "import_assets",
                                               "search_assets",
                                               "rename_asset",
                                               "remove_asset",
                                               "set_timeline",
                                               "split_clip",
                                               "set_segments",
                                               "undo",
                                               "inspect_frame",
                                               "list_cover_templates",
                                               "save_cover_template",
                                               "set_cover_group",
                                               "capture_cover_frame",
                                               "set_cover",
                                               "export_cover",
                                               "export_cover_group",
                                               "prepare_preview",
                                               "get_transcript",
                                               "search_transcript",
                                               "transcribe_asset",
                                               "ingest_transcript",
                                               "generate_captions",
                                               "list_animation_templates",
                                               "get_animation_scene_schema",
                                               "preview_animation_scene",
                                               "create_animation_scene",
                                               "patch_animation_scene",
                                               "get_animation_template",
                                               "get_graphic",
                                               "patch_graphic",
                                               "create_graphic",
                                               "preview_graphic",
                                               "save_graphic",
                                               "check_story_plan",
                                               "apply_story_plan",
                                               "suggest_silence_cuts",
                                               "start_export",
                                               "get_export",
                                               "cancel_export",
                                               "list_stock_providers",
                                               "search_online_assets",
                                               "import_online_asset",
                                               "get_asset_acquisition_job",
                                               "cancel_asset_acquisition_job"};
    const Json catalog = build_tool_catalog();
    std::vector<std::string> names;
    for (const Json& descriptor : catalog) names.push_back(descriptor["name"].get<std::string>());
    EXPECT_EQ(names, expected);
    ASSERT_EQ(names.size(), 68u);
    EXPECT_EQ(names[13], "doctor");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 68u);
}

TEST(ToolCatalog, HintsMarkThirtyReadOnlyAndTwelveOpenWorldTools) {
    const Json catalog = build_tool_catalog();
    const std::set<std::string> read_only = {"list_skills",
                                             "read_skill",
                                             "list_generation_models",
                                             "quote_image_generation",
                                             "prepare_media_generation",
                                             "quote_video_generation",
                                             "quote_music_generation",
                                             "doctor",
                                             "list_projects",
                                             "get_project",
                                             "get_project_workspace",
                                             "list_project_files",
                                             "read_project_file",
                                             "search_assets",
                                             "inspect_frame",
                                             "list_cover_templates",
                                             "get_transcript",
                                             "search_transcript",
                                             "list_animation_templates",
                                             "get_animation_scene_schema",
                                             "preview_animation_scene",
                                             "get_animation_template",
                                             "get_graphic",
                                             "preview_graphic",
                                             "check_story_plan",
                                             "suggest_silence_cuts",
                                             "get_export",
                                             "list_stock_providers",
                                             "search_online_assets",
                                             "get_asset_acquisition_job"};
    const std::set<std::string> open_world = {
        "list_generation_models", "quote_image_generation", "upload_generation_reference", "generate_image",
        "quote_video_generation", "generate_video",         "quote_music_generation",      "generate_music",
        "get_generation_job",     "list_generation_jobs",   "search_online_assets",        "import_online_asset"};
    EXPECT_EQ(read_only.size(), 30u);
    EXPECT_EQ(open_world.size(), 12u);
    EXPECT_EQ(names_where(catalog, "readOnlyHint"), read_only);
    EXPECT_EQ(names_where(catalog, "openWorldHint"), open_world);
    EXPECT_TRUE(names_where(catalog, "destructiveHint").empty());
    // The marking passes keep the hints in their places.
    for (const Json& descriptor : catalog)
        EXPECT_EQ(keys_of(descriptor["annotations"]),
                  (std::vector<std::string>{"readOnlyHint", "destructiveHint", "openWorldHint"}))
            << descriptor["name"];
}

TEST(ToolCatalog, EveryInputSchemaIsAClosedObjectSchema) {
    for (const Json& descriptor : build_tool_catalog()) {
        const auto& name = descriptor["name"];
        EXPECT_EQ(keys_of(descriptor), (std::vector<std::string>{"name", "description", "inputSchema", "annotations"}))
            << name;
        const Json& schema = descriptor["inputSchema"];
        EXPECT_EQ(keys_of(schema), (std::vector<std::string>{"type", "properties", "required", "additionalProperties"}))
            << name;
        EXPECT_EQ(schema["type"], "object") << name;
        EXPECT_TRUE(schema["properties"].is_object()) << name;
        EXPECT_TRUE(schema["required"].is_array()) << name;
        EXPECT_TRUE(schema["additionalProperties"].is_boolean() && !schema["additionalProperties"].get<bool>()) << name;
        for (const Json& required : schema["required"])
            EXPECT_TRUE(schema["properties"].contains(required.get<std::string>())) << name << " " << required;
    }
}

TEST(ToolCatalog, SharedNodesSerialiseWithTheirNumberKinds) {
    const Json catalog = build_tool_catalog();
    EXPECT_EQ(to_compact_json(tool(catalog, "doctor")["inputSchema"]),
              R"({"type":"object","properties":{},"required":[],"additionalProperties":false})");
    EXPECT_EQ(to_compact_json(property(catalog, "rename_project", "expectedRevision")),
              R"({"type":"integer","minimum":1})");
    EXPECT_EQ(to_compact_json(property(catalog, "get_project", "projectId")), R"({"type":"string","format":"uuid"})");
    EXPECT_EQ(to_compact_json(property(catalog, "list_skills", "projectId")), R"({"type":"string"})");
    EXPECT_EQ(to_compact_json(property(catalog, "search_online_assets", "minDuration")),
              R"({"type":"number","minimum":0,"maximum":86400})");
    EXPECT_EQ(to_compact_json(property(catalog, "quote_image_generation", "input")["properties"]["referenceIds"]),
              R"({"type":"array","items":{"type":"string"},"maxItems":4})");
    EXPECT_EQ(to_compact_json(property(catalog, "export_cover_group", "sizes")),
              R"({"type":"array","minItems":1,"maxItems":8,"uniqueItems":true,"items":{"type":"string"}})");
}

TEST(ToolCatalog, CoverNodeKeepsIntegerAndDecimalBounds) {
    const Json catalog = build_tool_catalog();
    const Json& cover = property(catalog, "set_cover", "cover");
    EXPECT_EQ(keys_of(cover), (std::vector<std::string>{"type", "required", "properties"}));
    ASSERT_EQ(cover["properties"].size(), 27u);
    EXPECT_EQ(cover["required"].size(), 13u);
    const Json& members = cover["properties"];
    const Json& subtitle = members["subtitleStyle"]["properties"];
    struct Bound {
        const Json& node;
        const char* compact;
    } bounds[] = {
        {members["width"], R"({"type":"integer","minimum":320,"maximum":2560})"},
        {members["fontSize"], R"({"type":"integer","minimum":24,"maximum":360})"},
        {members["shade"], R"({"type":"number","minimum":0,"maximum":0.85})"},
        {members["zoom"], R"({"type":"number","minimum":1,"maximum":3})"},
        {members["offsetX"], R"({"type":"number","minimum":-1,"maximum":1})"},
        {members["letterSpacing"], R"({"type":"number","minimum":-0.2,"maximum":1.0})"},
        {members["lineHeight"], R"({"type":"number","minimum":0.5,"maximum":4.0})"},
        {members["rotation"], R"({"type":"number","minimum":-180.0,"maximum":180.0})"},
        {members["strokeWidth"], R"({"type":"number","minimum":0.0,"maximum":0.25})"},
        {members["shadowDepth"], R"({"type":"number","minimum":0.0,"maximum":0.15})"},
        {members["fillOpacity"], R"({"type":"number","minimum":0,"maximum":1})"},
        {members["textX"], R"({"type":"number","minimum":-0.4,"maximum":0.4})"},
        {subtitle["fontSize"], R"({"type":"integer","minimum":16,"maximum":360})"},
        {subtitle["rotation"], R"({"type":"number","minimum":-180,"maximum":180})"},
        {subtitle["gap"], R"({"type":"number","minimum":0,"maximum":1.5})"},
        {members["textFrame"]["properties"]["width"], R"({"type":"number","minimum":16,"maximum":5120})"},
        {members["shadow"]["properties"]["x"], R"({"type":"number","minimum":-256,"maximum":256})"},
        {members["decorations"]["items"]["properties"]["width"], R"({"type":"number","minimum":0.04,"maximum":0.9})"},
        {members["decorations"]["items"]["properties"]["rotation"],
         R"({"type":"number","minimum":-180,"maximum":180})"},
    };
    for (const auto& bound : bounds) EXPECT_EQ(to_compact_json(bound.node), bound.compact);
    EXPECT_TRUE(members["width"]["minimum"].is_number_unsigned());
    EXPECT_TRUE(members["rotation"]["minimum"].is_number_float());

    EXPECT_EQ(keys_of(members["subtitleStyle"]),
              (std::vector<std::string>{"type", "additionalProperties", "required", "properties"}));
    EXPECT_EQ(keys_of(subtitle).size(), 15u);
    EXPECT_EQ(to_compact_json(subtitle["frame"]), to_compact_json(members["textFrame"]));
    EXPECT_EQ(to_compact_json(subtitle["fillOpacity"]), to_compact_json(members["fillOpacity"]));
    EXPECT_EQ(keys_of(members["decorations"]), (std::vector<std::string>{"type", "maxItems", "items"}));
    EXPECT_EQ(to_compact_json(members["background"]["anyOf"][3]),
              R"({"type":"object","properties":{"kind":{"const":"builtin"},"id":{"enum":["lifestyle","travel"]}},)"
              R"("required":["kind","id"]})");

    // The three embeddings are byte-identical copies.
    const std::string compact = to_compact_json(cover);
    EXPECT_EQ(to_compact_json(property(catalog, "save_cover_template", "cover")), compact);
    EXPECT_EQ(to_compact_json(
                  property(catalog, "set_cover_group", "group")["properties"]["variants"]["additionalProperties"]),
              compact);
}

TEST(ToolCatalog, TimelineNodeOrdersTypeRequiredProperties) {
    const Json catalog = build_tool_catalog();
    const Json& timeline = property(catalog, "set_timeline", "timeline");
    const std::vector<std::string> node_order = {"type", "required", "properties"};
    EXPECT_EQ(keys_of(timeline), node_order);
    EXPECT_EQ(keys_of(timeline["properties"]),
              (std::vector<std::string>{"width", "height", "fps", "captionTrackName", "tracks", "clips", "captions"}));
    for (const char* array : {"tracks", "clips", "captions"}) {
        EXPECT_EQ(keys_of(timeline["properties"][array]), (std::vector<std::string>{"type", "items"})) << array;
        EXPECT_EQ(keys_of(timeline["properties"][array]["items"]), node_order) << array;
    }
    EXPECT_EQ(to_compact_json(timeline["properties"]["fps"]), R"({"type":"integer","minimum":1})");
    EXPECT_EQ(to_compact_json(timeline["properties"]["tracks"]["items"]["properties"]["role"]),
              R"({"enum":["graphics"]})");
    EXPECT_EQ(to_compact_json(timeline["required"]), R"(["width","height","fps","tracks","clips"])");
}

TEST(ToolCatalog, DescriptionsKeepTheirExactText) {
    const Json catalog = build_tool_catalog();
    const auto description = [&](std::string_view name) {
        return tool(catalog, name)["description"].get<std::string>();
    };
    EXPECT_NE(description("preview_graphic")
                  .find("width/height 16\xE2\x80\x93"
                        "1024,"),
              std::string::npos);
    EXPECT_EQ(description("quote_video_generation"), description("quote_music_generation"));
    std::string video = description("generate_video");
    ASSERT_EQ(video.rfind("Submit paid video generation only after", 0), 0u);
    EXPECT_EQ(video.replace(12, 5, "music"), description("generate_music"));
    EXPECT_EQ(description("doctor"), "Check bundled media engines and local transcription readiness.");
}

TEST(ToolCatalog, EachCallReturnsAnIndependentValue) {
    Json first = build_tool_catalog();
    const Json second = build_tool_catalog();
    EXPECT_EQ(to_compact_json(first), to_compact_json(second));
    first[0]["outputSchema"] = Json::object();
    first[37]["inputSchema"]["properties"]["cover"]["required"].clear();
    const Json third = build_tool_catalog();
    EXPECT_EQ(to_compact_json(second), to_compact_json(third));
    EXPECT_FALSE(third[0].contains("outputSchema"));
}

TEST(ToolCatalog, LookupMatchesNamesExactly) {
    const Json catalog = build_tool_catalog();
    ASSERT_NE(find_tool_descriptor(catalog, "cancel_asset_acquisition_job"), nullptr);
    EXPECT_EQ(find_tool_descriptor(catalog, "cancel_asset_acquisition_job"), &catalog[67]);
    EXPECT_EQ(find_tool_descriptor(catalog, "Doctor"), nullptr);
    EXPECT_EQ(find_tool_descriptor(catalog, "doctor "), nullptr);
    EXPECT_EQ(find_tool_descriptor(catalog, ""), nullptr);
    EXPECT_EQ(find_tool_descriptor(Json::object(), "doctor"), nullptr);
}

}  // namespace
}  // namespace vantrel::tools
