/*
 * Lists projects with each document's undo history replaced by a flag. One listing, built on the
 * first call and shared by later ones, remembers the reduced documents, so the replacement runs
 * only when a file is read again.
 */
#include "store/project_summaries.h"

#include "base/strip_project_history.h"
#include "store/project_listing.h"
#include "store/remembered_listing.h"

namespace vantrel::store {

namespace {

std::optional<ListedDocument> summary_of(const std::filesystem::path& project_json) {
    std::optional<ListedDocument> listed = read_listed_document(project_json);
    if (!listed || !listed->document) return listed;
    replace_history_with_can_undo(*listed->document);
    return listed;
}

}  // namespace

Result<Json> list_project_summaries(const Json& known) {
    static RememberedListing summaries(summary_of);
    if (!known.is_object()) return summaries.list();
    return summaries.list([&known](const Json& document) { return known_at_its_revision(known, document); });
}

// With `known` {"a": 7}, project "a" matches at revision 7 but not at 8. A missing id or revision
// never matches.
bool known_at_its_revision(const Json& known, const Json& document) {
    if (!known.is_object()) return false;
    const std::string* id = json_string_member(document, "id");
    const Json* revision = json_member(document, "revision");
    const Json* held = id ? json_member(known, *id) : nullptr;
    return revision && held && *held == *revision;
}

}  // namespace vantrel::store
