#include "store/project_summaries.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <set>

#include "store/project_listing.h"

namespace vantrel::store {

namespace fs = std::filesystem;

namespace {

// Stores replace project.json by renaming a new file over it, so a change
// shows in the inode as well as in the time and size.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stamp_of(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size,
                     std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::optional<ListedDocument> summary_of(const fs::path& project_json) {
    std::optional<ListedDocument> listed = read_listed_document(project_json);
    if (!listed || !listed->document) return listed;
    Json& document = *listed->document;
    const Json* history = json_member(document, "history");
    const bool can_undo = history && history->is_array() && !history->empty();
    document.erase("history");
    document["canUndo"] = can_undo;
    return listed;
}

struct Remembered {
    FileStamp stamp;
    std::optional<ListedDocument> listed;
};

std::mutex summaries_lock;
std::map<fs::path, Remembered> summaries;

}  // namespace

Result<Json> list_project_summaries() {
    const std::lock_guard lock(summaries_lock);
    std::set<fs::path> visited;
    auto listed = list_projects_with([&](const fs::path& project_json) -> std::optional<ListedDocument> {
        visited.insert(project_json);
        const std::optional<FileStamp> stamp = stamp_of(project_json);
        if (!stamp) return std::nullopt;
        auto found = summaries.find(project_json);
        if (found == summaries.end() || !(found->second.stamp == *stamp))
            found = summaries.insert_or_assign(project_json, Remembered{*stamp, summary_of(project_json)}).first;
        return found->second.listed;
    });
    // Folders that went away are forgotten.
    std::erase_if(summaries, [&](const auto& entry) { return !visited.contains(entry.first); });
    return listed;
}

}  // namespace vantrel::store
