#include "store/project_summaries.h"

#include "store/project_listing.h"
#include "store/remembered_listing.h"

namespace vantrel::store {

namespace {

std::optional<ListedDocument> summary_of(const std::filesystem::path& project_json) {
    std::optional<ListedDocument> listed = read_listed_document(project_json);
    if (!listed || !listed->document) return listed;
    Json& document = *listed->document;
    const Json* history = json_member(document, "history");
    const bool can_undo = history && history->is_array() && !history->empty();
    document.erase("history");
    document["canUndo"] = can_undo;
    return listed;
}

}  // namespace

Result<Json> list_project_summaries() {
    static RememberedListing summaries(summary_of);
    return summaries.list();
}

}  // namespace vantrel::store
