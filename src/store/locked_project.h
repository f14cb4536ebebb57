#pragma once
// A project opened for one change: its folder found, its project.json.lock
// held and its document read once under that lock. The holder may look at
// the document (an edit checks its revision and builds on it) and then hands
// the whole to project_transaction, which reads nothing again. Blocks: waits
// up to about 2 s for the lock.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/locks.h"
#include "base/result.h"

namespace vantrel::store {

class LockedProject {
public:
    // Fails as read_project_document does, or with "项目正在被其他操作使用，
    // 请稍后重试" or the lock's file-system error. A folder found by name is
    // locked before its document is read; one that turns out to hold
    // another project is let go again.
    static Result<LockedProject> open(std::string_view project_id);

    const std::string& id() const noexcept { return id_; }
    const std::filesystem::path& folder() const noexcept { return folder_; }
    // The normalised document as read under the lock.
    const Json& document() const noexcept { return document_; }
    Json& document() noexcept { return document_; }

private:
    LockedProject(std::string id, std::filesystem::path folder, DirectoryLock lock, Json document)
        : id_(std::move(id)), folder_(std::move(folder)), lock_(std::move(lock)), document_(std::move(document)) {}

    std::string id_;
    std::filesystem::path folder_;
    DirectoryLock lock_;
    Json document_;
};

}  // namespace vantrel::store
