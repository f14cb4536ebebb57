/*
 * Builds the project list by walking the project roots in order and reading one document per
 * folder. Within a root, ordered_root_entries decides which folder comes first, and
 * collect_root_projects keeps the first folder for each id. `seen_ids` and `documents` are shared
 * across the roots, so an earlier root wins over a later one. The reader is passed in, which lets
 * a caller supply documents another way while the walk, the duplicate rule and the sorting stay
 * the same.
 */
#include "store/project_listing.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/unicode.h"
#include "store/data_directory.h"
#include "store/project_document.h"
#include "store/project_lookup.h"
#include "store/project_storage.h"

namespace vantrel::store {

namespace fs = std::filesystem;

namespace {

// A missing root also sets `ec`, so the file type is what tells absence, which gives false, from a
// real failure.
Result<bool> root_exists(const fs::path& root) {
    std::error_code ec;
    const fs::file_status status = fs::status(root, ec);
    if (ec && status.type() != fs::file_type::not_found) return Error::from_errno(ec.value());
    return fs::exists(status);
}

// Every entry is read before any is looked at, so a listing error fails the
// whole listing instead of leaving a partial result. Folders named by a bare
// id come first: they are the earlier layout and win over slug folders.
Result<std::vector<fs::directory_entry>> ordered_root_entries(const fs::path& root) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    if (ec) return Error::from_errno(ec.value());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return Error::from_errno(ec.value());
        entries.push_back(*it);
    }
    // A failed increment can leave the iterator equal to the end, which stops the loop before its
    // own check runs.
    if (ec) return Error::from_errno(ec.value());
    // Stable, so entries keep the order the directory gave them within each of the two groups.
    std::stable_partition(entries.begin(), entries.end(), [](const fs::directory_entry& entry) {
        return parse_project_id(lossy_utf8(entry.path().filename().string())).ok();
    });
    return entries;
}

Result<void> collect_root_projects(const fs::path& root, const ProjectDocumentReader& read, std::set<std::string>& seen_ids,
                                   std::vector<Json>& documents) {
    for (const fs::directory_entry& entry : TRY(ordered_root_entries(root))) {
        std::error_code ec;
        // The entry's own status is used, so a symbolic link to a folder is skipped.
        const fs::file_status own_status = entry.symlink_status(ec);
        if (ec) return Error::from_errno(ec.value());
        if (!fs::is_directory(own_status)) continue;

        std::optional<ListedDocument> listed = read(project_document_path(entry.path()));
        if (!listed) continue;
        if (!directory_matches_project(lossy_utf8(entry.path().filename().string()), listed->id)) continue;
        // Recorded whether listed or not: a deleted project hides later copies too.
        if (!seen_ids.insert(listed->id).second) continue;
        if (listed->document) documents.push_back(std::move(*listed->document));
    }
    return {};
}

// Compares the timestamps as text, which matches time order when they share one format and offset.
// Documents without a text `updatedAt` go last, and ties keep the order of the walk.
void sort_newest_updated_first(std::vector<Json>& documents) {
    std::stable_sort(documents.begin(), documents.end(), [](const Json& a, const Json& b) {
        const std::string* left = json_string_member(a, "updatedAt");
        const std::string* right = json_string_member(b, "updatedAt");
        if (!left || !right) return left && !right;
        return *left > *right;
    });
}

}  // namespace

std::optional<ListedDocument> read_listed_document(const fs::path& project_json) {
    auto parsed = read_json_file(project_json);
    if (!parsed.ok()) return std::nullopt;
    const std::string* id = json_string_member(*parsed, "id");
    if (!id || !parse_project_id(*id).ok()) return std::nullopt;
    // The id is copied out before the document is moved into normalising. If that fails, as for a
    // deleted project, the id is still returned without a document, so the caller can record it.
    ListedDocument listed{*id, std::nullopt};
    auto document = normalize_project_document(std::move(parsed).value());
    if (document.ok()) listed.document = std::move(document).value();
    return listed;
}

Result<Json> list_projects() {
    return list_projects_with(read_listed_document);
}

Result<Json> list_projects_with(const ProjectDocumentReader& read) {
    TRY(ensure_data_directory());
    std::set<std::string> seen_ids;
    std::vector<Json> documents;
    for (const fs::path& root : TRY(list_project_roots())) {
        // A root that does not exist yet is passed over; other errors end the listing.
        if (!TRY(root_exists(root))) continue;
        TRY(collect_root_projects(root, read, seen_ids, documents));
    }
    sort_newest_updated_first(documents);
    Json result = Json::array();
    for (Json& document : documents) result.push_back(std::move(document));
    return result;
}

}  // namespace vantrel::store
