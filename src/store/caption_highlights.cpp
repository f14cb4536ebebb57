/*
 * Replaces the emphasis of all captions of a timeline in one project transaction. One pass sets or
 * removes the phrases of each caption, so nothing of an earlier run is left.
 */
#include "store/caption_highlights.h"

#include "base/json_fields.h"
#include "store/project_transaction.h"

namespace vantrel::store {

namespace {

Result<void> store_highlights(Json& document, const CaptionHighlights& highlights) {
    Json* timeline = json_member(document, "timeline");
    Json* captions = timeline ? json_member(*timeline, "captions") : nullptr;
    if (!captions || !captions->is_array()) return Error("字幕数据无效");
    for (Json& caption : *captions) {
        const std::string_view id = TRY(require_string_field(caption, "id"));
        // An id listed with no phrases stores an empty list, and ids that match no caption are
        // ignored.
        if (const auto phrases = highlights.find(id); phrases != highlights.end())
            caption["highlights"] = Json(phrases->second);
        else
            json_remove_member(caption, "highlights");
        // Removed in both cases, so the singular member cannot linger beside the plural one.
        json_remove_member(caption, "highlight");
    }
    return {};
}

}  // namespace

Result<Json> apply_caption_highlights(std::string_view project_id, std::uint64_t expected_revision,
                                      const CaptionHighlights& highlights) {
    return project_transaction(project_id, expected_revision, "自动画重点", TransactionOptions{},
                               [&highlights](Json& document) { return store_highlights(document, highlights); });
}

}  // namespace vantrel::store
