/*
 * Finds the folder that belongs to a project id. For each root in turn, a folder named by the bare
 * id is tried first, then folders whose name matches, each confirmed by a test on its content. The
 * public one-argument lookup supplies folder_holds_project as that test, while the other overload
 * lets the caller choose. When no root has the project the result is a path that may not exist, so
 * success does not mean the project is there.
 */
#include "store/project_lookup.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

#include "base/files.h"
#include "base/json_top_level_string.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "store/project_storage.h"

namespace vantrel::store {

namespace fs = std::filesystem;

// The text is not brought to one form, and later comparisons are exact: the same UUID in another
// case or form does not match a stored id.
Result<std::string> parse_project_id(std::string_view text) {
    if (!parse_uuid(text))
        return Error("not a UUID in hyphenated, simple, braced or URN form").wrap("无效的项目或任务 ID");
    return std::string(text);
}

namespace {

// Whether an entry exists, following links; only "not found" counts as absent.
Result<bool> entry_exists(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return true;
    if (errno == ENOENT) return false;
    return Error::from_errno(errno);
}

// The id usually comes first, so one small read settles most folders.
constexpr std::size_t kLeadingBytes = 64 << 10;

Result<std::optional<fs::path>> scan_root_for_project(const fs::path& root, std::string_view project_id,
                                                      const ProjectFolderTest& holds_project) {
    std::error_code ec;
    fs::directory_iterator entries(root, ec);
    if (ec) return Error::from_errno(ec.value());
    for (; entries != fs::directory_iterator(); entries.increment(ec)) {
        if (ec) return Error::from_errno(ec.value());
        const fs::path folder = entries->path();
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0) return Error::from_errno(errno);
        if (!S_ISDIR(info.st_mode)) continue;
        if (!directory_matches_project(lossy_utf8(folder.filename().native()), project_id)) continue;
        // The first folder that passes ends the scan; an error from the test ends it too, without
        // trying the rest.
        if (TRY(holds_project(folder))) return std::optional<fs::path>(folder);
    }
    if (ec) return Error::from_errno(ec.value());
    return std::optional<fs::path>();
}

}  // namespace

bool folder_holds_project(const fs::path& folder, std::string_view project_id) {
    const fs::path path = project_document_path(folder);
    auto leading = read_file_prefix(path, kLeadingBytes);
    if (!leading.ok()) return false;
    TopLevelString id = scan_top_level_string(*leading, "id");
    // A full 64 KiB prefix may have cut the document before its id, so the whole file is parsed. A
    // shorter prefix is already the entire file, and an incomplete result then means false.
    if (id.outcome == TopLevelString::Outcome::incomplete && leading->size() == kLeadingBytes) {
        auto whole = read_json_file(path);
        const std::string* text = whole.ok() ? json_string_member(*whole, "id") : nullptr;
        return text && *text == project_id;
    }
    return id.outcome == TopLevelString::Outcome::found && id.text == project_id;
}

Result<fs::path> find_project_directory(std::string_view project_id) {
    return find_project_directory(project_id, [project_id](const fs::path& folder) -> Result<bool> {
        return folder_holds_project(folder, project_id);
    });
}

Result<fs::path> find_project_directory(std::string_view project_id, const ProjectFolderTest& holds_project) {
    // Must come before the joins below: an unchecked id could contain separators, and an absolute
    // path would replace the root altogether.
    TRY(parse_project_id(project_id));
    const auto roots = TRY(list_project_roots());
    for (const fs::path& root : roots) {
        fs::path direct = root / fs::path(std::string(project_id));
        // Accepted on its name alone, without running the test; callers check the document's id
        // when they read it.
        if (TRY(entry_exists(direct))) return direct;
        if (!TRY(entry_exists(root))) continue;
        if (auto found = TRY(scan_root_for_project(root, project_id, holds_project))) return *found;
    }
    return TRY(current_project_storage_directory()) / fs::path(std::string(project_id));
}

fs::path project_document_path(const fs::path& project_directory) { return project_directory / "project.json"; }

}  // namespace vantrel::store
