/*
 * Prepares a project's working folders and can be repeated, since folders that already exist are
 * accepted.
 */
#include "store/project_workspace_dirs.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

#include "store/project_document.h"
#include "store/project_lookup.h"
#include "store/project_storage.h"

namespace vantrel::store {

Result<std::filesystem::path> ensure_project_workspace_dirs(std::string_view project_id) {
    // The document itself isn't used: a project that can't be read fails here, before anything is
    // created.
    TRY(read_project_document(project_id));
    const std::filesystem::path folder = TRY(find_project_directory(project_id));
    // A bare "/" has no parent to record as a root.
    if (!folder.has_relative_path()) return Error("项目目录无效");
    TRY(remember_project_root(folder.parent_path()));
    for (const char* name : {"documents", "generated", "media", "exports", ".vantrel"}) {
        const std::filesystem::path path = folder / name;
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return Error::from_errno(errno);
        struct stat info {};
        // lstat doesn't follow links, so a link to a directory is refused although mkdir reported
        // only EEXIST.
        if (::lstat(path.c_str(), &info) != 0) return Error::from_errno(errno);
        if (!S_ISDIR(info.st_mode)) return Error(std::string("项目目录无效：") + name);
    }
    return folder;
}

}  // namespace vantrel::store
