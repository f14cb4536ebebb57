#pragma once
// A project listing that keeps what it made of each project.json and makes
// it again only when that file changed, so that a repeated listing reads
// only the documents that were written since.

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "base/json.h"
#include "base/result.h"
#include "store/file_stamp.h"
#include "store/project_listing.h"

namespace vantrel::store {

class RememberedListing {
public:
    // `make` turns one project.json into what the listing holds of it.
    explicit RememberedListing(ProjectDocumentReader make);

    // Says of a remembered document whether the caller holds it already.
    using HeldByCaller = std::function<bool(const Json& document)>;

    // `list_projects_with` over the remembered entries. A file is made again
    // when its size, modification time or inode changed; folders that went
    // away are forgotten. A document `held` says the caller has comes as its
    // "id", "revision" and "updatedAt" only (the listing's order), not as a
    // copy of the whole. Blocks; one caller at a time.
    Result<Json> list(const HeldByCaller& held = {});

private:
    struct Remembered {
        FileStamp stamp;
        std::optional<ListedDocument> listed;
    };

    ProjectDocumentReader make_;
    std::mutex lock_;
    std::map<std::filesystem::path, Remembered> remembered_;
};

// `list_projects`, answered from memory for the files that did not change
// since the last call: the same documents in the same order. Blocks.
Result<Json> list_remembered_projects();

}  // namespace vantrel::store
