/*
 * Appends catalog descriptors for the asset, timeline, undo and frame tools, and builds the nested
 * schema that set_timeline takes for a whole timeline. The schema grows from the inside out:
 * track, clip and caption nodes are made first, then placed in arrays under the root. Entries hold
 * names, text, input schemas and read-only flags but no tool bodies. asset_and_timeline_tools
 * defines tools under the same names, and an edit to the text or schemas here does not reach those
 * definitions.
 */
#include "tools/catalog_groups.h"

namespace vantrel::tools {
namespace {

// An item or root node of the timeline: type, required, properties, and no
// additionalProperties, so stored fields it does not name still pass.
Json timeline_object_node(std::initializer_list<std::string_view> required, Json properties) {
    // required is copied into a JSON array because the storage behind an initializer_list ends
    // with the caller's expression, while the schema lives on.
    return schema_node(
        {{"type", "object"}, {"required", string_array(required)}, {"properties", std::move(properties)}});
}

// Lists every field a caller may send, with the optional ones left out of the required lists. The
// anonymous namespace gives it internal linkage, keeping it apart from a function of the same name
// elsewhere.
Json timeline_input_schema(const SharedSchemaNodes& nodes) {
    // role is the one optional field of a track, and its only allowed value is "graphics"; other
    // tracks leave it out.
    Json track =
        timeline_object_node({"id", "name", "kind", "enabled", "muted"}, schema_node({
                                                                             {"id", nodes.string_schema()},
                                                                             {"name", nodes.string_schema()},
                                                                             {"kind", enum_schema({"video", "audio"})},
                                                                             {"enabled", nodes.boolean_schema()},
                                                                             {"muted", nodes.boolean_schema()},
                                                                             {"role", enum_schema({"graphics"})},
                                                                         }));
    // at is a position on the timeline, while in and out are positions in the source: at 10, in 2
    // and out 8 fill the timeline from 10 to 16. Only the two fades are optional. The limits on
    // gain, x, y and scale are stated in the set_timeline description, not in these nodes.
    Json clip = timeline_object_node(
        {"id", "assetId", "trackId", "label", "at", "in", "out", "enabled", "gain", "x", "y", "scale"},
        schema_node({
            {"id", nodes.string_schema()},
            {"assetId", nodes.string_schema()},
            {"trackId", nodes.string_schema()},
            {"label", nodes.string_schema()},
            {"at", nodes.number_schema()},
            {"in", nodes.number_schema()},
            {"out", nodes.number_schema()},
            {"enabled", nodes.boolean_schema()},
            {"gain", nodes.number_schema()},
            {"x", nodes.number_schema()},
            {"y", nodes.number_schema()},
            {"scale", nodes.number_schema()},
            {"fadeIn", nodes.number_schema()},
            {"fadeOut", nodes.number_schema()},
        }));
    // A caption has no source media, so it gives start and end directly where a clip has at, in
    // and out.
    Json caption = timeline_object_node({"id", "start", "end", "text"}, schema_node({
                                                                            {"id", nodes.string_schema()},
                                                                            {"start", nodes.number_schema()},
                                                                            {"end", nodes.number_schema()},
                                                                            {"text", nodes.string_schema()},
                                                                        }));
    // captions and captionTrackName are optional, so a timeline without them passes the schema. As
    // set_timeline replaces the whole timeline, its description has to ask callers to send
    // existing captions back.
    return timeline_object_node({"width", "height", "fps", "tracks", "clips"},
                                schema_node({
                                    {"width", nodes.positive_integer_schema()},
                                    {"height", nodes.positive_integer_schema()},
                                    {"fps", nodes.positive_integer_schema()},
                                    {"captionTrackName", nodes.string_schema()},
                                    {"tracks", array_schema(std::move(track))},
                                    {"clips", array_schema(std::move(clip))},
                                    {"captions", array_schema(std::move(caption))},
                                }));
}

}  // namespace

// Adds to the end of catalog and leaves earlier entries alone. Entries marked ReadOnly::no all
// require expectedRevision; the two read-only ones do not take it.
void append_asset_and_timeline_tools(Json& catalog, const SharedSchemaNodes& nodes) {
    catalog.push_back(tool_descriptor(
        "import_assets", "Import absolute video/audio/image paths into project; does not add clips.",
        object_schema(revised_project_properties(nodes, {{"paths", array_schema(nodes.string_schema())}}),
                      {"projectId", "expectedRevision", "paths"}),
        ReadOnly::no));
    catalog.push_back(tool_descriptor(
        "search_assets", "Search this project's local media by name and optional kind (video/audio/image).",
        object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                   {"query", nodes.string_schema()},
                                   {"kind", nodes.string_schema()}}),
                      {"projectId"}),
        ReadOnly::yes));
    catalog.push_back(tool_descriptor(
        "rename_asset", "Rename asset label, leaving original file unchanged.",
        object_schema(
            revised_project_properties(nodes, {{"assetId", nodes.string_schema()}, {"name", nodes.string_schema()}}),
            {"projectId", "expectedRevision", "assetId", "name"}),
        ReadOnly::no));
    catalog.push_back(tool_descriptor(
        "remove_asset", "Remove asset and referring clips from project with undo. Does not delete source file.",
        object_schema(revised_project_properties(nodes, {{"assetId", nodes.string_schema()}}),
                      {"projectId", "expectedRevision", "assetId"}),
        ReadOnly::no));
    // The caller sends the complete timeline, not a change to it, so this is the one entry here
    // whose input is spelled out field by field. reason is required along with it.
    catalog.push_back(tool_descriptor(
        "set_timeline",
        "Replace timeline with revision check and undo. Preserve captions unless explicitly changing them. "
        "Same-track overlaps forbidden; video tracks overlay bottom to top; audio mixes. gain 0..1, x/y -1..1, scale "
        ".05..2; optional fadeIn/fadeOut seconds. Images use in=0/out=duration.",
        object_schema(revised_project_properties(
                          nodes, {{"timeline", timeline_input_schema(nodes)}, {"reason", nodes.string_schema()}}),
                      {"projectId", "expectedRevision", "timeline", "reason"}),
        ReadOnly::no));
    // Takes a clip id and a cut point, not clip data. at is a timeline position, not a distance
    // into the clip: to cut 4 after the start of a clip placed at 10, send 14.
    catalog.push_back(tool_descriptor(
        "split_clip", "Split clip at a timeline timestamp; preserves source mapping, other clips and captions.",
        object_schema(
            revised_project_properties(nodes, {{"clipId", nodes.string_schema()}, {"at", nodes.number_schema()}}),
            {"projectId", "expectedRevision", "clipId", "at"}),
        ReadOnly::no));
    // Entries are typed as plain objects, so the field names in the description are the caller's
    // only guide to their shape here.
    catalog.push_back(tool_descriptor(
        "set_segments",
        "Legacy single-source edit. For multiple assets use set_timeline. Array entries: id,label,start,end,enabled.",
        object_schema(revised_project_properties(nodes, {{"segments", array_schema(nodes.any_object_schema())},
                                                         {"reason", nodes.string_schema()}}),
                      {"projectId", "expectedRevision", "segments", "reason"}),
        ReadOnly::no));
    // The empty list adds nothing to the shared project properties, so the two required fields are
    // the whole input.
    catalog.push_back(tool_descriptor(
        "undo", "Undo latest project edit.",
        object_schema(revised_project_properties(nodes, {}), {"projectId", "expectedRevision"}), ReadOnly::no));
    // seconds counts in the source, not on the timeline. For a clip with at 10 and in 2, the frame
    // seen at timeline 14 is source second 14 - 10 + 2 = 6.
    catalog.push_back(tool_descriptor(
        "inspect_frame",
        "Read JPEG frame from registered asset, source seconds. Frame is shared with the Agent's model provider.",
        object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                   {"assetId", nodes.string_schema()},
                                   {"seconds", nodes.number_schema()}}),
                      {"projectId", "seconds"}),
        ReadOnly::yes));
}

}  // namespace vantrel::tools
