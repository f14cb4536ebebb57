#include "store/remembered_listing.h"

#include <set>

namespace vantrel::store {

namespace fs = std::filesystem;

RememberedListing::RememberedListing(ProjectDocumentReader make) : make_(std::move(make)) {}

namespace {

// What a listing needs of a document the caller holds: who it is, and its
// place in the order.
ListedDocument named_only(const ListedDocument& listed) {
    Json named = Json::object();
    for (const char* key : {"id", "revision", "updatedAt"})
        if (const Json* value = json_member(*listed.document, key)) named[key] = *value;
    return ListedDocument{listed.id, std::move(named)};
}

}  // namespace

Result<Json> RememberedListing::list(const HeldByCaller& held) {
    const std::lock_guard lock(lock_);
    std::set<fs::path> visited;
    auto listed = list_projects_with([&](const fs::path& project_json) -> std::optional<ListedDocument> {
        visited.insert(project_json);
        // Stamped before the read: a write in between is caught by the next call.
        const std::optional<FileStamp> stamp = stamp_of(project_json);
        if (!stamp) return std::nullopt;
        auto found = remembered_.find(project_json);
        if (found == remembered_.end() || !(found->second.stamp == *stamp))
            found = remembered_.insert_or_assign(project_json, Remembered{*stamp, make_(project_json)}).first;
        const std::optional<ListedDocument>& listed = found->second.listed;
        // A poll every second copied every document only to drop those the window had.
        if (held && listed && listed->document && held(*listed->document)) return named_only(*listed);
        return listed;
    });
    std::erase_if(remembered_, [&](const auto& entry) { return !visited.contains(entry.first); });
    return listed;
}

Result<Json> list_remembered_projects() {
    static RememberedListing documents(read_listed_document);
    return documents.list();
}

}  // namespace vantrel::store
