#pragma once
// The projects of every project root, for the project list.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// What a listing takes from one project folder's project.json: the id it
// names (checked against the folder and earlier folders) and the document to
// list, absent when the project is not to be listed (a deleted project).
struct ListedDocument {
    std::string id;
    std::optional<Json> document;
};
using ProjectDocumentReader = std::function<std::optional<ListedDocument>(const std::filesystem::path& project_json)>;

// The normalised document of one project.json; nothing when it is unusable.
std::optional<ListedDocument> read_listed_document(const std::filesystem::path& project_json);

// Whole normalised documents, one per project id, newest `updatedAt` first.
// A folder whose content is unusable (no or bad project.json, a mismatched
// or repeated id, a deleted project) is skipped silently; only an unreadable
// data directory, root list, root or root entry fails the listing. Blocks.
Result<Json> list_projects();

// The same walk and order, each folder's document made by `read`.
Result<Json> list_projects_with(const ProjectDocumentReader& read);

}  // namespace vantrel::store
