// Covers: templates, the project's cover sizes, frame capture and PNG
// exports. Cover work is blocking (files, rendering, the project's lock) and
// runs on the blocking pool.

#include "base/json_fields.h"
#include "base/runtime.h"
#include "cover/cover_export.h"
#include "cover/cover_group.h"
#include "cover/cover_group_save.h"
#include "cover/cover_size_save.h"
#include "cover/cover_templates.h"
#include "cover/cover_validation.h"
#include "media/timeline_frame.h"
#include "store/project_document.h"
#include "tools/cover_input_schema.h"
#include "tools/tool_arguments.h"
#include "tools/tool_groups.h"

namespace vantrel::tools {
namespace {

// The cover node serves as additionalProperties of `variants`: no key is named under properties
// there, so JSON Schema applies it to each size key present. The size keys can then vary freely
// while their values are all held to one shape.
Json cover_group_node(const SharedSchemaNodes& nodes, Json cover) {
    // Variant names are free size keys ("width:height"); each value is a cover.
    Json variants = schema_node(
        {{"type", "object"}, {"minProperties", 1u}, {"maxProperties", 8u}, {"additionalProperties", std::move(cover)}});
    // Closed at this level, unlike `variants`: just activeSize and variants are accepted, and both
    // must be present. Nothing in the schema ties activeSize to a key of variants.
    return schema_node(
        {{"type", "object"},
         {"additionalProperties", false},
         {"required", string_array({"activeSize", "variants"})},
         {"properties", schema_node({{"activeSize", nodes.string_schema()}, {"variants", std::move(variants)}})}});
}

// The limits match those of `variants` in cover_group_node, 1 to 8, so one call can ask for each
// size of a full group. uniqueItems refuses the same size named twice.
Json cover_sizes_node(const SharedSchemaNodes& nodes) {
    return schema_node({{"type", "array"},
                        {"minItems", 1u},
                        {"maxItems", 8u},
                        {"uniqueItems", true},
                        {"items", nodes.string_schema()}});
}

// Returned by value because the fallback null is a temporary; a reference to it would dangle. An
// absent key and an explicit null look the same to the caller, so the cover library decides what
// null means.
Json argument_or_null(const Json& arguments, std::string_view key) {
    const Json* member = json_member(arguments, key);
    return member ? *member : Json(nullptr);
}

// Previews are not part of a template's answer here.
void drop_thumbnail(Json& entry) {
    // An entry that is not an object passes through untouched.
    if (entry.is_object()) json_remove_member(entry, "thumbnail");
}

ToolResult list_cover_templates_tool(ToolCall& call) {
    // The lambda borrows `call`, so its result has to be awaited before this body returns. The
    // same holds for the other blocking bodies here.
    auto listed = co_await run_blocking([&] { return cover::list_cover_templates(call.project_id); });
    Json entries = CO_TRY(std::move(listed));
    // Bound by reference so that the removal changes the list that is returned, not a copy of each
    // entry.
    for (Json& entry : entries) drop_thumbnail(entry);
    co_return entries;
}

// No revision is read, because a template lies outside the project's revisions. The name is
// checked before any blocking work starts, while the cover goes on as given, or as null when
// absent.
ToolResult save_cover_template_tool(ToolCall& call) {
    const std::string name(CO_TRY(require_string_field(call.arguments, "name")));
    const Json cover = argument_or_null(call.arguments, "cover");
    auto saved = co_await run_blocking([&] { return cover::save_cover_template(call.project_id, name, cover); });
    Json entry = CO_TRY(std::move(saved));
    // Reached only when the save succeeded; the new entry gets the same trimming as entries in the
    // list.
    drop_thumbnail(entry);
    co_return entry;
}

ToolResult set_cover_group_tool(ToolCall& call) {
    // A missing or unusable revision ends the call here, before anything is queued on the pool.
    // The number is then handed to the save together with the group.
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    const Json group = argument_or_null(call.arguments, "group");
    co_return co_await run_blocking([&] { return cover::save_cover_group(call.project_id, revision, group); });
}

// Takes the same path as set_cover_group_tool but with one cover. A null cover is passed on to the
// library and not refused here.
ToolResult set_cover_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    const Json cover = argument_or_null(call.arguments, "cover");
    co_return co_await run_blocking([&] { return cover::set_cover(call.project_id, revision, cover); });
}

// Always the cover last saved in the project, never one from the arguments;
// an existing file is never replaced.
Result<Json> export_saved_cover(const ToolCall& call) {
    // Read before outputPath is checked, so an unreadable project is the error reported when both
    // are wrong. The document stays a named local because the export uses a member of it.
    const Json document = TRY(store::read_project_document(call.project_id));
    const std::string_view output = TRY(require_string_field(call.arguments, "outputPath"));
    return cover::export_cover(call.project_id, member_or_null(document, "cover"), output, false);
}

// Reading and rendering form one blocking job. The helper is a plain function, not a coroutine,
// which is why it uses TRY where the tool bodies use CO_TRY.
ToolResult export_cover_tool(ToolCall& call) {
    co_return co_await run_blocking([&] { return export_saved_cover(call); });
}

// The stored group, or a group of the one saved cover for a project saved
// before groups existed.
Result<Json> group_to_export(const Json& document) {
    // A stored group wins even if a single cover is saved as well. Anything but an object, null
    // included, counts as no group.
    const Json& stored = member_or_null(document, "coverGroup");
    if (stored.is_object()) return stored;
    const Json& saved = member_or_null(document, "cover");
    // Validated just to work out the size key; a cover that fails ends the export here. The
    // variant below keeps the saved JSON, not the parsed cover. With the key 1080:1920 the result
    // has activeSize "1080:1920" and one variant of that name.
    const cover::Cover cover = TRY(cover::validate_cover(saved));
    const std::string key = cover::cover_size_key(cover);
    return Json{{"activeSize", key}, {"variants", {{key, saved}}}};
}

// The group, the sizes and the directory are all settled before export_cover_group is called, so a
// bad argument is reported before that export starts. An absent `sizes` reaches the parser as
// null.
Result<Json> export_saved_group(const ToolCall& call) {
    const Json document = TRY(store::read_project_document(call.project_id));
    const Json group = TRY(group_to_export(document));
    const std::vector<std::string> sizes = TRY(cover::export_sizes_from_json(member_or_null(call.arguments, "sizes")));
    const std::string_view directory = TRY(require_string_field(call.arguments, "outputDirectory"));
    return cover::export_cover_group(call.project_id, group, sizes, directory);
}

ToolResult export_cover_group_tool(ToolCall& call) {
    co_return co_await run_blocking([&] { return export_saved_group(call); });
}

// A frame of the composed timeline, captions included, stored as a cover
// background.
ToolResult capture_cover_frame_tool(ToolCall& call) {
    // The frame is tied to the revision the caller has seen. `seconds` is checked here for being a
    // number but not for its range; it goes to the renderer as given.
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    const double seconds = CO_TRY(get_number_field(call.arguments, "seconds"));
    // Awaited directly and not wrapped in run_blocking, since the renderer is itself awaitable.
    auto frame = co_await media::render_timeline_frame(call.project_id, revision, seconds);
    co_return frame;
}

}  // namespace

std::vector<ToolDefinition> cover_tools(const SharedSchemaNodes& nodes) {
    // Built once and copied into three tools: save_cover_template, set_cover_group and set_cover.
    // A change to the cover schema therefore reaches all three.
    const Json cover = cover_input_schema();
    std::vector<ToolDefinition> tools;
    // The one tool here marked read_only; the others save to a store or write files.
    tools.push_back({
        .name = "list_cover_templates",
        .description = "List built-in and personal reusable cover compositions, including editable covers but "
                       "excluding image previews. Personal templates own background copies and work across projects.",
        .input_schema = single_uuid_argument_schema(nodes, "projectId"),
        .read_only = true,
        .body = list_cover_templates_tool,
    });
    tools.push_back({
        .name = "save_cover_template",
        .description = "Save an editable cover as a new personal template with its own source image copy; does not "
                       "modify project revision or existing templates.",
        .input_schema = object_schema(
            schema_node({{"projectId", nodes.uuid_schema()}, {"name", nodes.string_schema()}, {"cover", cover}}),
            {"projectId", "name", "cover"}),
        .body = save_cover_template_tool,
    });
    // The whole group is sent, so its schema nests the cover node under `variants`; set_cover
    // takes the bare cover node instead.
    tools.push_back({
        .name = "set_cover_group",
        .description = "Save the project's single cover group with independent size variants. Each variants key is "
                       "width:height; activeSize identifies the selected variant. Templates can be applied "
                       "independently to each size. Read get_project before changes.",
        .input_schema = object_schema(revised_project_properties(nodes, {{"group", cover_group_node(nodes, cover)}}),
                                      {"projectId", "expectedRevision", "group"}),
        .body = set_cover_group_tool,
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
        .body = set_cover_tool,
    });
    // Asks for no expectedRevision: the body exports whatever cover is saved when it reads the
    // project.
    tools.push_back({
        .name = "export_cover",
        .description =
            "Render saved project cover to a NEW absolute PNG path without overwriting. Does not export a video.",
        .input_schema =
            object_schema(schema_node({{"projectId", nodes.uuid_schema()}, {"outputPath", nodes.string_schema()}}),
                          {"projectId", "outputPath"}),
        .body = export_cover_tool,
    });
    // `sizes` is required by the schema, so a caller names the sizes to export rather than getting
    // all of them by leaving it out.
    tools.push_back({
        .name = "export_cover_group",
        .description = "Export selected saved cover sizes as PNGs into a new folder within an absolute "
                       "outputDirectory. Leaves no partial batch on failure and does not overwrite files.",
        .input_schema = object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                                   {"sizes", cover_sizes_node(nodes)},
                                                   {"outputDirectory", nodes.string_schema()}}),
                                      {"projectId", "sizes", "outputDirectory"}),
        .body = export_cover_group_tool,
    });
    return tools;
}

}  // namespace vantrel::tools
