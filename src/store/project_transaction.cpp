/*
 * Changes a project document in memory and writes it back as one step. The caller's revision is
 * checked first; then come the backup, the history entry, the step itself, the refresh of derived
 * fields and the new revision numbers. The single write of the document comes last, so an earlier
 * failure leaves it as it was on disk.
 */
#include "store/project_transaction.h"

#include <limits>
#include <string>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/time.h"
#include "base/unicode.h"
#include "store/document_refresh.h"
#include "store/first_schema_backup.h"
#include "store/locked_project.h"
#include "store/project_lookup.h"

namespace vantrel::store {

namespace {

constexpr std::size_t kMaxHistoryEntries = 50;
constexpr std::size_t kMaxReasonLength = 200;

bool is_integer_two(const Json& value) {
    return value.is_number_integer() && json_values_equal(value, Json(2u));
}

// Runs before the step, so the entry holds the state to return to. Its reason is the previous
// `lastAction`, the change that led to that state, not the one under way.
Result<void> push_history_entry(Json& document) {
    Json* history = json_member(document, "history");
    if (!history || !history->is_array()) return Error("无效历史");
    Json entry = Json::object();
    for (const char* key : {"assets", "timeline", "segments", "cover", "coverGroup"}) entry[key] = member_or_null(document, key);
    entry["reason"] = member_or_null(document, "lastAction");
    history->push_back(std::move(entry));
    // One entry per change: a longer hand-made history keeps its length.
    if (history->size() > kMaxHistoryEntries) history->erase(history->begin());
    return {};
}

void refresh_mirrors(Json& document, const Json& previous_timeline, MirrorRefresh refresh) {
    if (refresh == MirrorRefresh::none) return;
    if (refresh == MirrorRefresh::tracks_and_legacy_fields)
        if (Json* timeline = json_member(document, "timeline"); timeline && timeline->is_object())
            prune_tracks(*timeline, previous_timeline);
    sync_legacy_fields(document);
}

}  // namespace

// Backs up and writes through the folder whose lock is held: a second
// lookup by id could land elsewhere if the folders changed meanwhile.
Result<Json> project_transaction(LockedProject project, std::uint64_t expected_revision, std::string_view reason,
                                 const TransactionOptions& options, const TransactionStep& step) {
    Json& document = project.document();
    const Json& revision = member_or_null(document, "revision");
    // The last revision has no successor; refusing it keeps the counter from wrapping to 0.
    if (!revision.is_number_unsigned() || revision.get<std::uint64_t>() != expected_revision ||
        expected_revision == std::numeric_limits<std::uint64_t>::max())
        return Error("项目已被其他操作更新，请刷新后重试");

    // Copies what is on disk, so it must come before the write below. A missing or non-integer
    // version also counts as the first schema.
    if (!is_integer_two(member_or_null(document, "schemaVersion")))
        TRY(back_up_first_schema_document(project.folder()));
    if (options.record_history) TRY(push_history_entry(document));

    // A copy, because the step changes the document in place and the old inputs are needed twice:
    // to prune tracks and to compare.
    const RenderInputs before = copy_render_inputs(document);
    TRY(step(document));
    refresh_mirrors(document, before.timeline, options.refresh);

    const std::uint64_t next_revision = expected_revision + 1;
    // Compared after the refresh, so that its changes count too. From revision 7, a changed
    // picture gives `renderRevision` 8; otherwise the old number stays while `revision` still
    // becomes 8.
    if (!renders_as_before(document, before)) document["renderRevision"] = next_revision;
    document["revision"] = next_revision;
    document["schemaVersion"] = 2u;
    document["updatedAt"] = now_rfc3339();
    // Repaired to valid UTF-8 before the cut, which counts whole characters and so can't split
    // one.
    document["lastAction"] = std::string(prefix_scalar_values(lossy_utf8(reason), kMaxReasonLength));

    TRY(write_json_atomically(project_document_path(project.folder()), document));
    return std::move(document);
}

Result<Json> project_transaction(std::string_view project_id, std::uint64_t expected_revision,
                                 std::string_view reason, const TransactionOptions& options,
                                 const TransactionStep& step) {
    return project_transaction(TRY(LockedProject::open(project_id)), expected_revision, reason, options, step);
}

}  // namespace vantrel::store
