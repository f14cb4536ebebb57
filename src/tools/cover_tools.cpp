// Covers. Only the frame capture is part of this build; the cover records,
// templates and exports say they are not.

#include "base/json_fields.h"
#include "media/timeline_frame.h"
#include "tools/cover_input_schema.h"
#include "tools/tool_arguments.h"
#include "tools/tool_groups.h"

namespace vantrel::tools {
namespace {

Json cover_group_node(const SharedSchemaNodes& nodes, Json cover) {
    // Variant names are free size keys ("width:height"); each value is a cover.
    Json variants = schema_node(
        {{"type", "object"}, {"minProperties", 1u}, {"maxProperties", 8u}, {"additionalProperties", std::move(cover)}});
    return schema_node(
        {{"type", "object"},
         {"additionalProperties", false},
         {"required", string_array({"activeSize", "variants"})},
         {"properties", schema_node({{"activeSize", nodes.string_schema()}, {"variants", std::move(variants)}})}});
}

Json cover_sizes_node(const SharedSchemaNodes& nodes) {
    return schema_node({{"type", "array"},
                        {"minItems", 1u},
                        {"maxItems", 8u},
                        {"uniqueItems", true},
                        {"items", nodes.string_schema()}});
}

// A frame of the composed timeline, captions included, stored as a cover
// background.
ToolResult capture_cover_frame_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    const double seconds = CO_TRY(get_number_field(call.arguments, "seconds"));
    auto frame = co_await media::render_timeline_frame(call.project_id, revision, seconds);
    co_return frame;
}

}  // namespace

std::vector<ToolDefinition> cover_tools(const SharedSchemaNodes& nodes) {
    const Json cover = cover_input_schema();
    std::vector<ToolDefinition> tools;
    tools.push_back({
        .name = "list_cover_templates",
        .description = "List built-in and personal reusable cover compositions, including editable covers but "
                       "excluding image previews. Personal templates own background copies and work across projects.",
        .input_schema = single_uuid_argument_schema(nodes, "projectId"),
        .read_only = true,
        .body = tool_not_available,
    });
    tools.push_back({
        .name = "save_cover_template",
        .description = "Save an editable cover as a new personal template with its own source image copy; does not "
                       "modify project revision or existing templates.",
        .input_schema = object_schema(
            schema_node({{"projectId", nodes.uuid_schema()}, {"name", nodes.string_schema()}, {"cover", cover}}),
            {"projectId", "name", "cover"}),
        .body = tool_not_available,
    });
    tools.push_back({
        .name = "set_cover_group",
        .description = "Save the project's single cover group with independent size variants. Each variants key is "
                       "width:height; activeSize identifies the selected variant. Templates can be applied "
                       "independently to each size. Read get_project before changes.",
        .input_schema = object_schema(revised_project_properties(nodes, {{"group", cover_group_node(nodes, cover)}}),
                                      {"projectId", "expectedRevision", "group"}),
        .body = tool_not_available,
    });
    tools.push_back({
        .name = "capture_cover_frame",
        .description = "Capture the composed timeline at seconds, including captions and overlays. Returns a "
                       "persistent frame background for a cover; does not change project revision.",
        .input_schema = object_schema(revised_project_properties(nodes, {{"seconds", nodes.number_schema()}}),
                                      {"projectId", "expectedRevision", "seconds"}),
        .body = capture_cover_frame_tool,
    });
    tools.push_back({
        .name = "set_cover",
        .description = "Save one cover size with revision check and undo, preserving all other size variants and "
                       "selecting this size. Only saves editable parameters. Use a captured frame or image background; "
                       "null means dark background. Read get_project before editing.",
        .input_schema = object_schema(revised_project_properties(nodes, {{"cover", cover}}),
                                      {"projectId", "expectedRevision", "cover"}),
        .body = tool_not_available,
    });
    tools.push_back({
        .name = "export_cover",
        .description =
            "Render saved project cover to a NEW absolute PNG path without overwriting. Does not export a video.",
        .input_schema =
            object_schema(schema_node({{"projectId", nodes.uuid_schema()}, {"outputPath", nodes.string_schema()}}),
                          {"projectId", "outputPath"}),
        .body = tool_not_available,
    });
    tools.push_back({
        .name = "export_cover_group",
        .description = "Export selected saved cover sizes as PNGs into a new folder within an absolute "
                       "outputDirectory. Leaves no partial batch on failure and does not overwrite files.",
        .input_schema = object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                                   {"sizes", cover_sizes_node(nodes)},
                                                   {"outputDirectory", nodes.string_schema()}}),
                                      {"projectId", "sizes", "outputDirectory"}),
        .body = tool_not_available,
    });
    return tools;
}

}  // namespace vantrel::tools
