/*
 * Builds the catalogue entries for cover templates, cover editing, frame capture and cover export.
 * One cover schema from cover_input_schema feeds three of the tools, so a change to it reaches
 * saving a template, saving one size and saving a group alike. The two local helpers describe the
 * shapes that only this group needs: a map of covers by size, and a list of sizes to export. The
 * code only describes arguments and effects; no cover is read, drawn or stored here.
 */
#include "tools/catalog_groups.h"
#include "tools/cover_input_schema.h"

namespace vantrel::tools {
namespace {

// Takes the cover schema by value so that it can be moved into additionalProperties, where it
// applies to each value of variants whatever its key. For example, {"activeSize": "1080:1920",
// "variants": {"1080:1920": <cover>}} fits, while an empty variants object fails on minProperties.
Json cover_group_node(const SharedSchemaNodes& nodes, Json cover) {
    // Variant names are free size keys ("width:height"); each value is a cover.
    Json variants = schema_node(
        {{"type", "object"}, {"minProperties", 1u}, {"maxProperties", 8u}, {"additionalProperties", std::move(cover)}});
    // The group itself is closed, so a misspelt activeSize is refused rather than ignored, while
    // the keys inside variants stay free.
    return schema_node(
        {{"type", "object"},
         {"additionalProperties", false},
         {"required", string_array({"activeSize", "variants"})},
         {"properties", schema_node({{"activeSize", nodes.string_schema()}, {"variants", std::move(variants)}})}});
}

// The upper limit of 8 equals the maxProperties of a group's variants, so one export call can name
// every size of a full group. A repeated size is refused by uniqueItems.
Json cover_sizes_node(const SharedSchemaNodes& nodes) {
    return schema_node({{"type", "array"},
                        {"minItems", 1u},
                        {"maxItems", 8u},
                        {"uniqueItems", true},
                        {"items", nodes.string_schema()}});
}

}  // namespace

void append_cover_tools(Json& catalog, const SharedSchemaNodes& nodes) {
    // Built once and copied into each of its three uses. It stays const because a use that moved
    // from it would leave the later descriptors without the schema.
    const Json cover = cover_input_schema();

    catalog.push_back(tool_descriptor(
        "list_cover_templates",
        "List built-in and personal reusable cover compositions, including editable covers but excluding image "
        "previews. Personal templates own background copies and work across projects.",
        single_uuid_argument_schema(nodes, "projectId"), ReadOnly::yes));
    catalog.push_back(tool_descriptor(
        "save_cover_template",
        "Save an editable cover as a new personal template with its own source image copy; does not modify project "
        "revision or existing templates.",
        object_schema(
            schema_node({{"projectId", nodes.uuid_schema()}, {"name", nodes.string_schema()}, {"cover", cover}}),
            {"projectId", "name", "cover"}),
        ReadOnly::no));
    catalog.push_back(tool_descriptor(
        "set_cover_group",
        "Save the project's single cover group with independent size variants. Each variants key is width:height; "
        "activeSize identifies the selected variant. Templates can be applied independently to each size. Read "
        "get_project before changes.",
        object_schema(revised_project_properties(nodes, {{"group", cover_group_node(nodes, cover)}}),
                      {"projectId", "expectedRevision", "group"}),
        ReadOnly::no));
    // The revision is required even though the call does not change it: capture_cover_frame_tool
    // reads it together with seconds and passes both to the frame renderer.
    catalog.push_back(tool_descriptor(
        "capture_cover_frame",
        "Capture the composed timeline at seconds, including captions and overlays. Returns a persistent frame "
        "background for a cover; does not change project revision.",
        object_schema(revised_project_properties(nodes, {{"seconds", nodes.number_schema()}}),
                      {"projectId", "expectedRevision", "seconds"}),
        ReadOnly::no));
    catalog.push_back(tool_descriptor(
        "set_cover",
        "Save one cover size with revision check and undo, preserving all other size variants and selecting this "
        "size. Only saves editable parameters. Use a captured frame or image background; null means dark "
        "background. Read get_project before editing.",
        object_schema(revised_project_properties(nodes, {{"cover", cover}}),
                      {"projectId", "expectedRevision", "cover"}),
        ReadOnly::no));
    // No expectedRevision here, since the project is only read. The entry is still marked
    // ReadOnly::no because the call writes a PNG file.
    catalog.push_back(tool_descriptor(
        "export_cover",
        "Render saved project cover to a NEW absolute PNG path without overwriting. Does not export a video.",
        object_schema(schema_node({{"projectId", nodes.uuid_schema()}, {"outputPath", nodes.string_schema()}}),
                      {"projectId", "outputPath"}),
        ReadOnly::no));
    catalog.push_back(tool_descriptor(
        "export_cover_group",
        "Export selected saved cover sizes as PNGs into a new folder within an absolute outputDirectory. Leaves no "
        "partial batch on failure and does not overwrite files.",
        object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                   {"sizes", cover_sizes_node(nodes)},
                                   {"outputDirectory", nodes.string_schema()}}),
                      {"projectId", "sizes", "outputDirectory"}),
        ReadOnly::no));
}

}  // namespace vantrel::tools
