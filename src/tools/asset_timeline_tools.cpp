// Importing, searching and changing a project's assets, editing its timeline,
// undo, and looking at a frame.

#include <algorithm>
#include <filesystem>
#include <utility>

#include "base/json_fields.h"
#include "base/paths.h"
#include "base/runtime.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "media/media_import.h"
#include "store/asset_edits.h"
#include "store/project_document.h"
#include "store/timeline_edits.h"
#include "tools/asset_timeline_tools.h"
#include "tools/timeline_input_schema.h"
#include "tools/tool_arguments.h"
#include "tools/tool_groups.h"

namespace vantrel::tools {
namespace {

// Least length that both halves of a split must keep, on the same scale as at, in and out. The
// bound is inclusive, since both tests use >=.
constexpr double kMinimumClipLength = 0.04;

// Splits `clips[position]` at `t` in place and returns the new second part.
Result<Json> split_clip_at(Json& clip, double t) {
    // The copy is taken before clip changes, because the second part is built from it further
    // down. The original fadeOut in particular would be lost otherwise, as clip's own is set to
    // zero first.
    const Json original = clip;
    const double at = TRY(get_number_field(original, "at"));
    const double out = TRY(get_number_field(original, "out"));
    const double in = TRY(get_number_field(original, "in"));
    // Timeline and source run at the same rate, so one offset serves both. A clip with at 10, in 2
    // and out 8, cut at t = 14, gives offset 4 and rest 2: the first part plays source 2 to 6 from
    // 10, the second plays 6 to 8 from 14.
    const double offset = t - at;
    const double rest = out - in - offset;
    // A t before the clip makes offset negative and one past its end makes rest negative, so both
    // are refused here. Writing the tests as negated >= also refuses NaN, which < would let
    // through. Nothing in clip has been changed at this point, so a refusal leaves it whole.
    if (!(offset >= kMinimumClipLength) || !(rest >= kMinimumClipLength)) return Error("分割点需在片段内部");

    clip["out"] = finite_or_null(in + offset);
    // The fade-out belongs to the tail and stays with the second part. Without this the first part
    // would fade down at the cut.
    clip["fadeOut"] = 0u;
    // A fade cannot outlast the shortened part: with offset 4, a fadeIn of 5 becomes 4 and one of
    // 1 stays 1. A clip with no numeric fadeIn is left as it is.
    if (const Json* fade_in = json_member(clip, "fadeIn"); fade_in && fade_in->is_number())
        clip["fadeIn"] = finite_or_null(std::min(fade_in->get<double>(), offset));

    Json second = original;
    // The first part keeps the old id, so a caller holding that id now means the head only. The
    // tail needs an id of its own because clips are looked up by id.
    second["id"] = new_uuid_v4();
    second["at"] = finite_or_null(t);
    // Takes the value just written as the first part's out instead of working it out again, so the
    // source carries on across the cut with no gap or overlap.
    second["in"] = clip["out"];
    second["fadeIn"] = 0u;
    // second still holds the original fadeOut, which is capped to the tail's length: with rest 2,
    // a fade of 3 becomes 2.
    if (const Json* fade_out = json_member(second, "fadeOut"); fade_out && fade_out->is_number())
        second["fadeOut"] = finite_or_null(std::min(fade_out->get<double>(), rest));
    return second;
}

// An absent key gives JSON null, leaving the callee to judge it. The arguments stay whole, unlike
// with taken_member.
Json copied_member(const Json& arguments, std::string_view key) {
    const Json* member = json_member(arguments, key);
    return member ? *member : Json(nullptr);
}

// Every path is converted before the import starts, so one that fails to convert ends the call
// with nothing imported. The call is held by reference across the await, so the caller must keep
// it alive until the coroutine finishes.
ToolResult import_assets_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    const Json* listed = CO_TRY(require_array_field(call.arguments, "paths"));
    const std::vector<std::string> texts = CO_TRY(collect_string_list(*listed, "素材路径无效"));
    std::vector<std::filesystem::path> paths;
    for (const std::string& text : texts) paths.push_back(CO_TRY(path_from_text(text)));
    co_return co_await media::import_assets_tracked(call.project_id, revision, std::move(paths));
}

// Filters the stored assets in document order and returns whole asset objects, or an empty array
// when none match. It takes no expected revision because it writes nothing.
ToolResult search_assets_tool(ToolCall& call) {
    // Capturing by reference works because the coroutine awaits the lambda right here, so its
    // frame outlives the read.
    auto read = co_await run_blocking([&] { return store::read_project_document(call.project_id); });
    const Json document = CO_TRY(std::move(read));
    const Json* assets = CO_TRY(require_array_field(document, "assets"));
    const Json* kind = json_member(call.arguments, "kind");
    const std::string* query = json_string_member(call.arguments, "query");
    // Folded once before the loop, and each name goes through the same function, so the substring
    // match ignores case: "BEACH" finds "Beach walk".
    const std::string wanted = to_lower_unicode(query ? *query : "");
    Json matches = Json::array();
    for (const Json& asset : *assets) {
        // An absent or null kind switches this filter off. Otherwise the comparison is exact, and
        // an asset without a kind compares as null and is skipped.
        if (kind && !kind->is_null() && !json_values_equal(member_or_null(asset, "kind"), *kind)) continue;
        const std::string* name = json_string_member(asset, "name");
        if (to_lower_unicode(name ? *name : "").find(wanted) == std::string::npos) continue;
        matches.push_back(asset);
    }
    co_return matches;
}

// This body and remove_asset_tool pass the same set of values to one store function and differ
// only in the text, so that function has to tell the two edits apart by what it is given.
ToolResult rename_asset_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    co_return co_await run_blocking([&] {
        return store::rename_or_remove_asset(call.project_id, revision, "重命名素材", call.asset_id, call.name,
                                             call.arguments);
    });
}

ToolResult remove_asset_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    co_return co_await run_blocking([&] {
        return store::rename_or_remove_asset(call.project_id, revision, "移除素材", call.asset_id, call.name,
                                             call.arguments);
    });
}

// Nothing reads the arguments after the body: the timeline is moved out.
Json taken_member(Json& arguments, std::string_view key) {
    Json* member = json_member(arguments, key);
    // The key stays in the arguments with a moved-from value, so each key can be taken only once.
    return member ? std::move(*member) : Json(nullptr);
}

// Replaces the whole timeline by one of two routes: through a project already opened for this
// call, or by id when there is none or it belongs to another project.
ToolResult set_timeline_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    // Taken after the revision has been read, so a bad revision leaves the arguments untouched.
    // Only one of the two branches below runs, so the timeline is moved on once.
    Json timeline = taken_member(call.arguments, "timeline");
    // exchange leaves the call's field empty. A plain move would leave that optional engaged
    // around a moved-from project.
    std::optional<store::LockedProject> opened = std::exchange(call.opened_project, std::nullopt);
    if (opened && opened->id() == call.project_id)
        co_return co_await run_blocking(
            [&] { return store::set_timeline(std::move(*opened), revision, call.reason, std::move(timeline)); });
    // Drops a project opened under a different id before the store works by id, so it is not held
    // through that call. With nothing opened this does nothing.
    opened.reset();
    co_return co_await run_blocking(
        [&] { return store::set_timeline(call.project_id, revision, call.reason, std::move(timeline)); });
}

// Reads the document, cuts one clip in a copy of the timeline, and writes the full timeline back
// through the same store call as set_timeline_tool. Read and write are separate steps, and the
// expected revision travels with the write.
ToolResult split_clip_tool(ToolCall& call) {
    auto read = co_await run_blocking([&] { return store::read_project_document(call.project_id); });
    const Json document = CO_TRY(std::move(read));
    // A mutable copy, since document is const. clips points into it, so the edits below land in
    // the timeline that gets stored, and its tracks and captions are carried along unchanged.
    Json timeline = member_or_null(document, "timeline");
    Json* clips = json_member(timeline, "clips");
    // A missing timeline, a missing clips member and an unknown clip id all end in the same error.
    const auto position = clips ? position_of_clip_by_clip_id(*clips, call.arguments) : std::nullopt;
    if (!position) co_return Error("片段不存在");
    const double t = CO_TRY(get_number_field(call.arguments, "at"));
    // The first part is changed in place and the second is returned. The reference into the array
    // is finished with before push_back, which may move the elements.
    Json second = CO_TRY(split_clip_at((*clips)[*position], t));
    // The tail goes to the end of the array, not next to its head; its place on the timeline comes
    // from at.
    clips->push_back(std::move(second));
    // Read last, so an unknown clip or a cut too near an edge is reported ahead of a bad revision.
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    co_return co_await run_blocking(
        [&] { return store::set_timeline(call.project_id, revision, "分割片段", std::move(timeline)); });
}

// The segments are not inspected here; a missing member reaches the store as null.
ToolResult set_segments_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    const Json segments = copied_member(call.arguments, "segments");
    co_return co_await run_blocking(
        [&] { return store::set_segments(call.project_id, revision, segments, call.reason); });
}

ToolResult undo_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    co_return co_await run_blocking([&] { return store::undo(call.project_id, revision); });
}

}  // namespace

// Pairs each tool's input schema with the coroutine that runs it. Properties left out of the
// required list are optional, so the body has to cope without them. Designated initializers must
// follow the declaration order of ToolDefinition's fields.
std::vector<ToolDefinition> asset_and_timeline_tools(const SharedSchemaNodes& nodes) {
    std::vector<ToolDefinition> tools;
    tools.push_back({
        .name = "import_assets",
        .description = "Import absolute video/audio/image paths into project; does not add clips.",
        .input_schema =
            object_schema(revised_project_properties(nodes, {{"paths", array_schema(nodes.string_schema())}}),
                          {"projectId", "expectedRevision", "paths"}),
        .body = import_assets_tool,
    });
    // The schema accepts any string as kind, and search_assets_tool simply compares it with the
    // stored one.
    tools.push_back({
        .name = "search_assets",
        .description = "Search this project's local media by name and optional kind (video/audio/image).",
        .input_schema = object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                                   {"query", nodes.string_schema()},
                                                   {"kind", nodes.string_schema()}}),
                                      {"projectId"}),
        .read_only = true,
        .body = search_assets_tool,
    });
    tools.push_back({
        .name = "rename_asset",
        .description = "Rename asset label, leaving original file unchanged.",
        .input_schema = object_schema(
            revised_project_properties(nodes, {{"assetId", nodes.string_schema()}, {"name", nodes.string_schema()}}),
            {"projectId", "expectedRevision", "assetId", "name"}),
        .body = rename_asset_tool,
    });
    tools.push_back({
        .name = "remove_asset",
        .description = "Remove asset and referring clips from project with undo. Does not delete source file.",
        .input_schema = object_schema(revised_project_properties(nodes, {{"assetId", nodes.string_schema()}}),
                                      {"projectId", "expectedRevision", "assetId"}),
        .body = remove_asset_tool,
    });
    tools.push_back({
        .name = "set_timeline",
        .description = "Replace timeline with revision check and undo. Preserve captions unless explicitly changing "
                       "them. Same-track overlaps forbidden; video tracks overlay bottom to top; audio mixes. gain "
                       "0..1, x/y -1..1, scale .05..2; optional fadeIn/fadeOut seconds. Images use in=0/out=duration.",
        .input_schema = object_schema(revised_project_properties(nodes, {{"timeline", timeline_input_schema(nodes)},
                                                                         {"reason", nodes.string_schema()}}),
                                      {"projectId", "expectedRevision", "timeline", "reason"}),
        .body = set_timeline_tool,
        .cli = {.dry_run = CliDryRun::timeline_check},
    });
    tools.push_back({
        .name = "split_clip",
        .description = "Split clip at a timeline timestamp; preserves source mapping, other clips and captions.",
        .input_schema = object_schema(
            revised_project_properties(nodes, {{"clipId", nodes.string_schema()}, {"at", nodes.number_schema()}}),
            {"projectId", "expectedRevision", "clipId", "at"}),
        .body = split_clip_tool,
    });
    // Entries are typed only as objects, so the field list in the description is what tells a
    // caller their shape.
    tools.push_back({
        .name = "set_segments",
        .description = "Legacy single-source edit. For multiple assets use set_timeline. Array entries: "
                       "id,label,start,end,enabled.",
        .input_schema = object_schema(
            revised_project_properties(
                nodes, {{"segments", array_schema(nodes.any_object_schema())}, {"reason", nodes.string_schema()}}),
            {"projectId", "expectedRevision", "segments", "reason"}),
        .body = set_segments_tool,
    });
    tools.push_back({
        .name = "undo",
        .description = "Undo latest project edit.",
        .input_schema = object_schema(revised_project_properties(nodes, {}), {"projectId", "expectedRevision"}),
        .body = undo_tool,
    });
    // Built ahead of the definition because contentEncoding has to be added to a plain string
    // node. It is moved into the result schema below and must not be used after that.
    Json frame_data = typed_schema("string");
    frame_data["contentEncoding"] = "base64";
    // assetId is optional in the input but required in the result, so the reply always has to name
    // the asset the frame came from.
    tools.push_back({
        .name = "inspect_frame",
        .description = "Read JPEG frame from registered asset, source seconds. Frame is shared with the Agent's "
                       "model provider.",
        .input_schema = object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                                   {"assetId", nodes.string_schema()},
                                                   {"seconds", nodes.number_schema()}}),
                                      {"projectId", "seconds"}),
        .read_only = true,
        .result_schema = required_first_object_schema(schema_node({{"mimeType", const_schema("image/jpeg")},
                                                                   {"data", std::move(frame_data)},
                                                                   {"time", typed_schema("number")},
                                                                   {"assetId", typed_schema("string")}}),
                                                      {"mimeType", "data", "time", "assetId"}),
        .body = inspect_frame_tool,
        .mcp_content = McpContent::frame_image,
        .cli = {.image_output = true},
    });
    return tools;
}

}  // namespace vantrel::tools
