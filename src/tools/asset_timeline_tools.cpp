// Searching and changing a project's assets and timeline, and undo.

#include <cmath>

#include "base/json_fields.h"
#include "base/runtime.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "store/asset_edits.h"
#include "store/project_lookup.h"
#include "store/timeline_edits.h"
#include "tools/tool_arguments.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {
namespace {

constexpr double kMinimumClipLength = 0.04;

Json finite_or_null(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// Splits `clips[position]` at `t` in place and returns the new second part.
Result<Json> split_clip_at(Json& clip, double t) {
    const Json original = clip;
    const double at = TRY(get_number_field(original, "at"));
    const double out = TRY(get_number_field(original, "out"));
    const double in = TRY(get_number_field(original, "in"));
    const double offset = t - at;
    const double rest = out - in - offset;
    if (!(offset >= kMinimumClipLength) || !(rest >= kMinimumClipLength)) return Error("分割点需在片段内部");

    clip["out"] = finite_or_null(in + offset);
    clip["fadeOut"] = 0u;
    if (const Json* fade_in = json_member(clip, "fadeIn"); fade_in && fade_in->is_number())
        clip["fadeIn"] = finite_or_null(std::min(fade_in->get<double>(), offset));

    Json second = original;
    second["id"] = new_uuid_v4();
    second["at"] = finite_or_null(t);
    second["in"] = clip["out"];
    second["fadeIn"] = 0u;
    if (const Json* fade_out = json_member(second, "fadeOut"); fade_out && fade_out->is_number())
        second["fadeOut"] = finite_or_null(std::min(fade_out->get<double>(), rest));
    return second;
}

Json copied_member(const Json& arguments, std::string_view key) {
    const Json* member = json_member(arguments, key);
    return member ? *member : Json(nullptr);
}

}  // namespace

ToolResult search_assets_tool(ToolCall& call) {
    auto read = co_await run_blocking([&] { return store::read_project_document(call.project_id); });
    const Json document = CO_TRY(std::move(read));
    const Json* assets = CO_TRY(require_array_field(document, "assets"));
    const Json* kind = json_member(call.arguments, "kind");
    const std::string* query = json_string_member(call.arguments, "query");
    const std::string wanted = to_lower_unicode(query ? *query : "");
    Json matches = Json::array();
    for (const Json& asset : *assets) {
        if (kind && !kind->is_null() && !json_values_equal(member_or_null(asset, "kind"), *kind)) continue;
        const std::string* name = json_string_member(asset, "name");
        if (to_lower_unicode(name ? *name : "").find(wanted) == std::string::npos) continue;
        matches.push_back(asset);
    }
    co_return matches;
}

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

ToolResult set_timeline_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    Json timeline = copied_member(call.arguments, "timeline");
    co_return co_await run_blocking([&] {
        return store::set_timeline(call.project_id, revision, call.reason, std::move(timeline));
    });
}

ToolResult split_clip_tool(ToolCall& call) {
    auto read = co_await run_blocking([&] { return store::read_project_document(call.project_id); });
    const Json document = CO_TRY(std::move(read));
    Json timeline = member_or_null(document, "timeline");
    Json* clips = json_member(timeline, "clips");
    const auto position = clips ? position_of_clip_by_clip_id(*clips, call.arguments) : std::nullopt;
    if (!position) co_return Error("片段不存在");
    const double t = CO_TRY(get_number_field(call.arguments, "at"));
    Json second = CO_TRY(split_clip_at((*clips)[*position], t));
    clips->push_back(std::move(second));
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    co_return co_await run_blocking([&] {
        return store::set_timeline(call.project_id, revision, "分割片段", std::move(timeline));
    });
}

ToolResult set_segments_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    const Json segments = copied_member(call.arguments, "segments");
    co_return co_await run_blocking([&] {
        return store::set_segments(call.project_id, revision, segments, call.reason);
    });
}

ToolResult undo_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    co_return co_await run_blocking([&] { return store::undo(call.project_id, revision); });
}

}  // namespace vantrel::tools
