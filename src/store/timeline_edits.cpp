/*
 * Changes a project's timeline, or takes the last change back, by handing a step function to
 * project_transaction. Both set_timeline forms share store_timeline, which validates the new
 * timeline against the document's assets before it stores it. set_segments first builds clips from
 * a document it reads itself and then goes through set_timeline, so its result meets the same
 * validation and carries the caller's expected revision. undo removes the newest history entry
 * from the document and writes the parts saved in it back.
 */
#include "store/timeline_edits.h"

#include <algorithm>
#include <string>

#include "base/json_fields.h"
#include "store/project_document.h"
#include "store/project_transaction.h"
#include "store/single_source.h"
#include "store/timeline_validation.h"

namespace vantrel::store {

namespace {

constexpr std::size_t kMaxSegments = 200;

bool has_enabled_segment(const Json& segments) {
    return std::any_of(segments.begin(), segments.end(),
                       [](const Json& segment) { return is_true_member(segment, "enabled"); });
}

// Entries written before projects had a timeline hold only segments; their
// clips are rebuilt on the document's first asset.
void rebuild_clips_from_entry_segments(Json& document, const Json& entry) {
    // Stays null when there is no asset or the first one has no text id; the clips then refer to
    // "source".
    const std::string* first_asset_id = nullptr;
    if (const Json* assets = json_member(document, "assets"); assets && assets->is_array() && !assets->empty())
        first_asset_id = json_string_member(assets->front(), "id");
    Json* timeline = json_member(document, "timeline");
    if (!timeline || !timeline->is_object()) return;
    (*timeline)["clips"] = clips_from_segments(member_or_null(entry, "segments"),
                                               first_asset_id ? std::string_view(*first_asset_id) : "source");
}

Result<void> restore_newest_history_entry(Json& document) {
    Json* history = json_member(document, "history");
    if (!history || !history->is_array()) return Error("历史无效");
    if (history->empty()) return Error("没有可撤销的操作");
    // Moved out before the erase destroys the element. With the entry gone, a second undo takes
    // the one before it.
    const Json entry = std::move(history->back());
    history->erase(history->end() - 1);

    // A part that is missing or null in the entry leaves the document's present value in place.
    for (const char* key : {"assets", "timeline", "segments"})
        if (const Json* saved = json_member(entry, key); saved && !saved->is_null()) document[key] = *saved;
    // Unlike the parts above, a cover saved as null is written back, because having no cover is a
    // state to return to. An entry without the key leaves both cover fields alone.
    if (const Json* cover = json_member(entry, "cover")) {
        document["cover"] = *cover;
        document["coverGroup"] = member_or_null(entry, "coverGroup");
    }
    // Has to follow the loop above, so that the first asset is looked up among the restored
    // assets.
    if (member_or_null(entry, "timeline").is_null()) rebuild_clips_from_entry_segments(document, entry);
    return {};
}

}  // namespace

namespace {

// The step keeps only a reference, so the timeline must outlive the transaction; both callers pass
// their own by-value parameter. It is moved from only after validation has passed.
TransactionStep store_timeline(Json& timeline) {
    return [&timeline](Json& document) -> Result<void> {
        TRY(validate_timeline(timeline, member_or_null(document, "assets")));
        document["timeline"] = std::move(timeline);
        return {};
    };
}

}  // namespace

Result<Json> set_timeline(std::string_view project_id, std::uint64_t expected_revision, std::string_view reason,
                          Json timeline) {
    return project_transaction(project_id, expected_revision, reason, TransactionOptions{}, store_timeline(timeline));
}

Result<Json> set_timeline(LockedProject project, std::uint64_t expected_revision, std::string_view reason,
                          Json timeline) {
    return project_transaction(std::move(project), expected_revision, reason, TransactionOptions{},
                               store_timeline(timeline));
}

Result<Json> set_segments(std::string_view project_id, std::uint64_t expected_revision, const Json& segments,
                          std::string_view reason) {
    const Json document = TRY(read_project_document(project_id));
    if (!is_simple_timeline(document)) return Error("复杂项目请使用多轨工具");
    // Tested before the size, since size() of an object would count its members.
    if (!segments.is_array()) return Error("片段无效");
    if (segments.empty() || segments.size() > kMaxSegments || !has_enabled_segment(segments))
        return Error("至少保留一个片段");
    // The single-source form holds exactly one asset.
    const Json& first_asset = TRY(require_array_field(document, "assets"))->front();
    const std::string asset_id(TRY(require_string_field(first_asset, "id")));

    Json timeline = member_or_null(document, "timeline");
    // A timeline that is not an object is left for validation to refuse.
    if (timeline.is_object()) timeline["clips"] = clips_from_segments(segments, asset_id);
    return set_timeline(project_id, expected_revision, reason, std::move(timeline));
}

Result<Json> undo(std::string_view project_id, std::uint64_t expected_revision) {
    // If an undo were recorded, it would become the newest entry, and the next undo would reverse
    // it instead of going further back.
    return project_transaction(project_id, expected_revision, "撤销",
                               TransactionOptions{.record_history = false, .refresh = MirrorRefresh::legacy_fields},
                               restore_newest_history_entry);
}

}  // namespace vantrel::store
