/*
 * Turns a command's JSON value into what is printed. shape_result drives the order: strip history,
 * summarise project documents unless full or selected fields are asked for, page the list, then
 * project the fields. Paging comes before field selection, so filtering by time still sees the
 * "start" and "end" members that a selection may drop. Failures in the options come back as errors
 * before anything is printed, since print_result is a separate last call.
 */
#include "cli/result_output.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/strip_project_history.h"
#include "base/timeline_clips.h"
#include "tools/tool_catalog.h"

namespace vantrel::cli {
namespace {

// Applies when neither a limit nor --full is given.
constexpr std::uint64_t kDefaultPageLimit = 50;

// Looser than the history strip's test on purpose: any revision counts, so
// a document with an odd revision is still summarised rather than dumped.
bool is_project_document(const Json& value) {
    const Json* timeline = json_member(value, "timeline");
    return json_member(value, "revision") != nullptr && timeline && timeline->is_object();
}

// A missing member and one that is not an array both count as zero.
std::uint64_t array_length(const Json& holder, std::string_view key) {
    const Json* member = json_member(holder, key);
    return member && member->is_array() ? member->size() : 0u;
}

// The caller must have checked is_project_document first, because the timeline is dereferenced
// without a test. Without an assets array the summary has an "assetCount" of 0 but "assetIds"
// null, which keeps it distinct from an empty list.
Json project_summary(const Json& project) {
    const Json& timeline = *json_member(project, "timeline");
    const double duration = compute_timeline_duration(timeline);
    Json asset_ids = nullptr;
    if (const Json* assets = json_member(project, "assets"); assets && assets->is_array()) {
        asset_ids = Json::array();
        for (const Json& asset : *assets) asset_ids.push_back(member_or_null(asset, "id"));
    }
    Json summary = Json::object();
    summary["id"] = member_or_null(project, "id");
    summary["name"] = member_or_null(project, "name");
    summary["revision"] = member_or_null(project, "revision");
    summary["lastAction"] = member_or_null(project, "lastAction");
    // JSON has no form for infinity or NaN, so such a duration becomes null.
    summary["duration"] = std::isfinite(duration) ? Json(duration) : Json(nullptr);
    summary["assetCount"] = array_length(project, "assets");
    summary["assetIds"] = std::move(asset_ids);
    summary["trackCount"] = array_length(timeline, "tracks");
    summary["clipCount"] = array_length(timeline, "clips");
    summary["captionCount"] = array_length(timeline, "captions");
    return summary;
}

// The document test must come before the plain object branch, or the walk would descend into a
// project instead of replacing it. A summary has a revision but no timeline, so a second pass
// leaves it as it is.
void summarize_in_place(Json& value) {
    if (value.is_array()) {
        for (Json& element : value) summarize_in_place(element);
    } else if (is_project_document(value)) {
        value = project_summary(value);
    } else if (value.is_object()) {
        for (auto& [key, member] : value.items()) summarize_in_place(member);
    }
}

bool filters_by_time(std::string_view tool_name) {
    const tools::ToolDefinition* tool = tools::find_tool(tool_name);
    return tool && tool->cli.time_filter;
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
// select_object_fields relies on this to notice a stray comma. The pieces are views into `text`.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (true) {
        const auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

// The result is flat: the path "timeline.tracks" becomes one member with that whole text as its
// key, not a nested object. One unknown path fails the whole selection.
Result<Json> select_object_fields(const Json& object, std::string_view fields) {
    const auto paths = split(fields, ',');
    for (std::string_view path : paths)
        if (path.empty()) return Error("Empty field selection");
    Json selected = Json::object();
    for (std::string_view path : paths) {
        const Json* current = &object;
        for (std::string_view segment : split(path, '.')) {
            current = json_member(*current, segment);
            if (!current) return Error("Unknown result field: " + std::string(path));
        }
        // operator[] keeps a repeated path at its first position.
        selected[std::string(path)] = *current;
    }
    return selected;
}

}  // namespace

Json summarize_result(Json value) {
    value = strip_project_history(std::move(value));
    summarize_in_place(value);
    return value;
}

// `items` must be an array. The range options are read and compared even when `time_filter` is
// off, so a malformed or reversed range fails either way.
Result<Json> page_items(Json& items, const OptionTable& options, bool time_filter) {
    const auto from = TRY(get_number_option(options, "from"));
    const auto to = TRY(get_number_option(options, "to"));
    if (from && to && *to < *from) return Error("--from must be <= --to");
    if (time_filter) {
        Json kept = Json::array();
        for (Json& item : items) {
            // Keeps items that overlap the open range. An item from 2 to 4 stays for --from 3 but
            // goes for --from 4, since 4 > 4 is false; likewise --to 2 drops it. A missing time is
            // read as 0.
            if (from && !(number_member_or_zero(item, "end") > *from)) continue;
            if (to && !(number_member_or_zero(item, "start") < *to)) continue;
            kept.push_back(std::move(item));
        }
        items = std::move(kept);
    }
    // Counted after the time filter, so "total" is the number of matches and not the length of the
    // original list.
    const std::uint64_t total = items.size();
    const std::uint64_t offset = TRY(get_count_option(options, "offset", 0));
    const std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();
    // --full only changes the fallback; an explicit --limit still holds beside it.
    const std::uint64_t limit =
        TRY(get_count_option(options, "limit", has_option(options, "full") ? unlimited : kDefaultPageLimit));
    Json window = Json::array();
    // An offset at or past the end gives an empty window rather than an error.
    for (std::uint64_t i = offset; i < total && window.size() < limit; ++i) window.push_back(std::move(items[i]));
    items = std::move(window);
    const std::uint64_t returned = items.size();
    // Saturates instead of wrapping, because a huge offset would otherwise come out small and
    // report more items. With 120 items, offset 100 and limit 50, 20 are returned, 120 is reached
    // and "hasMore" is false.
    const std::uint64_t reached = offset > unlimited - returned ? unlimited : offset + returned;
    Json paging = Json::object();
    paging["total"] = total;
    paging["offset"] = offset;
    paging["returned"] = returned;
    paging["hasMore"] = reached < total;
    return paging;
}

// An array is projected element by element, and one failing element fails the whole call. An empty
// array succeeds without its paths being looked at.
Result<Json> select_fields(const Json& value, std::string_view fields) {
    if (value.is_array()) {
        Json projected = Json::array();
        for (const Json& element : value) projected.push_back(TRY(select_fields(element, fields)));
        return projected;
    }
    if (!value.is_object()) return Error("--fields requires an object or array of objects");
    return select_object_fields(value, fields);
}

Result<Json> shape_result(Json value, const OptionTable& options, std::string_view tool) {
    // Selected fields need the unsummarised value, because a summary has already lost members such
    // as the timeline.
    if (has_option(options, "full") || has_option(options, "fields")) value = strip_project_history(std::move(value));
    else value = summarize_result(std::move(value));

    if (filters_by_time(tool)) {
        if (Json* utterances = json_member(value, "utterances"); utterances && utterances->is_array()) {
            // Paged before the member is added: adding may move `utterances`.
            Json paging = TRY(page_items(*utterances, options, true));
            value["paging"] = std::move(paging);
        }
    } else if (value.is_array()) {
        // An array has no room for a paging record, so it is wrapped in an object with "items" and
        // "paging".
        Json paging = TRY(page_items(value, options, false));
        Json paged = Json::object();
        paged["items"] = std::move(value);
        paged["paging"] = std::move(paging);
        value = std::move(paged);
    }

    if (const auto fields = TRY(get_option_value(options, "fields"))) {
        // Paths are relative to each item when there is an "items" member, and "paging" then
        // survives the selection. Otherwise they start at the top of the value, so a filtered
        // transcript loses its paging record unless it is asked for.
        if (Json* items = json_member(value, "items")) *items = TRY(select_fields(*items, *fields));
        else value = TRY(select_fields(value, *fields));
    }
    return value;
}

Result<void> print_result(const Json& value, const OptionTable& options) {
    std::string text = has_option(options, "pretty") ? to_pretty_json(value) : to_compact_json(value);
    text += '\n';
    return write_all(STDOUT_FILENO, text);
}

}  // namespace vantrel::cli
