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

Result<Json> list_project_summaries() {
    static RememberedListing summaries(summary_of);
    return summaries.list();
}

}  // namespace vantrel::store
