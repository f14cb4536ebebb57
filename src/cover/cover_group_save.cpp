/*
 * Stores a cover group as one project change. The JSON is checked and both stored forms are made
 * first; the transaction's callback then resolves the backgrounds and sets the two members, and
 * the event follows.
 */
#include "cover/cover_group_save.h"

#include <set>
#include <string>

#include "base/frontend_events.h"
#include "cover/cover_background.h"
#include "cover/cover_group.h"
#include "store/project_transaction.h"

namespace vantrel::cover {

namespace {

// Proves that every picture the group names can be found and is usable; the
// pictures themselves are dropped. Variants sharing a background resolve it once.
Result<void> resolve_group_backgrounds(std::string_view project_id, const Json& document, const CoverGroup& group) {
    std::set<std::string> resolved;
    for (const auto& [key, cover] : group.variants) {
        if (!cover.background) continue;
        // The background's compact JSON serves as its identity: a second variant with the same
        // text fails to insert and is skipped.
        if (!resolved.insert(to_compact_json(serialize_background(*cover.background))).second) continue;
        TRY(resolve_cover_background(project_id, document, *cover.background));
    }
    return {};
}

}  // namespace

Result<Json> save_cover_group(std::string_view project_id, std::uint64_t expected_revision, const Json& value) {
    const CoverGroup group = TRY(deserialize_cover_group(value));
    // deserialize_cover_group has made sure that the active size is among the variants, so this is
    // not null.
    const Json active = serialize_cover(*find_cover_variant(group, group.active_size));
    const Json stored = serialize_cover_group(group);
    Json document = TRY(store::project_transaction(
        project_id, expected_revision, "保存封面组", store::TransactionOptions{}, [&](Json& current) -> Result<void> {
            // Runs before the assignments, so a background that fails leaves `current` untouched.
            TRY(resolve_group_backgrounds(project_id, current, group));
            current["cover"] = active;
            current["coverGroup"] = stored;
            return {};
        }));
    // A failed transaction has returned above, so listeners hear only of a change that was
    // written.
    emit_frontend_event("project-changed", Json{{"projectId", project_id}});
    return document;
}

}  // namespace vantrel::cover
