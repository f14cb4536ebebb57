/*
 * Keeps one small JSON preference: the folder chosen for projects and the list of folders known to
 * hold them. Readers parse the file afresh and take no lock. The two writers take the storage
 * lock, read the preference again under it, change it in memory and replace the whole file. Where
 * no directory is chosen, the default root stands in, worked out anew from the environment at each
 * call.
 */
#include "store/project_storage.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include "base/env.h"
#include "base/files.h"
#include "base/frontend_events.h"
#include "base/locks.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "store/data_directory.h"

namespace vantrel::store {
namespace fs = std::filesystem;

namespace {

fs::path preference_file() { return resolve_data_directory() / "project-storage.json"; }
fs::path storage_lock_file() { return resolve_data_directory() / "project-storage.lock"; }

// Judges the text alone, without touching the disk: "/srv/films" passes, while "films", "~/films"
// and an empty path fail.
bool is_absolute_text(const fs::path& path) { return !path.empty() && path.native().front() == '/'; }

Result<std::optional<fs::path>> read_directory_value(const Json& value) {
    if (value.is_null()) return std::optional<fs::path>();
    if (value.is_string()) return std::optional<fs::path>(value.get<std::string>());
    return Error("invalid type for directory: expected a string or null");
}

Result<std::vector<fs::path>> read_roots_value(const Json& value) {
    if (!value.is_array()) return Error("invalid type for roots: expected an array");
    std::vector<fs::path> roots;
    for (const Json& root : value) {
        if (!root.is_string()) return Error("invalid type for roots element: expected a string");
        roots.emplace_back(root.get<std::string>());
    }
    return roots;
}

// Accepts two shapes: an object whose members are both optional, or an array of exactly two, such
// as ["/a", ["/a", "/b"]]. An absent "roots" gives an empty list, but a null one is an error.
// Whether the paths are absolute is left to the callers.
Result<Preference> parse_preference(std::string_view text) {
    const Json value = TRY(parse_json_unique_keys(text));
    Preference preference;
    if (value.is_array()) {
        if (value.size() != 2) return Error("invalid length: expected an array of two elements");
        preference.directory = TRY(read_directory_value(value[0]));
        preference.roots = TRY(read_roots_value(value[1]));
        return preference;
    }
    if (!value.is_object()) return Error("invalid type: expected an object");
    if (const Json* directory = json_member(value, "directory")) preference.directory = TRY(read_directory_value(*directory));
    if (const Json* roots = json_member(value, "roots")) preference.roots = TRY(read_roots_value(*roots));
    return preference;
}

// Replaces the whole file without merging, so callers hold the storage lock and pass a preference
// read under it. A path that can't be converted fails before the file is touched.
Result<void> write_preference(const Preference& preference) {
    const Json document = TRY(preference_to_json(preference));
    return write_json_atomically(preference_file(), document);
}

// HOME wins over the password database, and an empty HOME counts as unset.
fs::path documents_folder() {
    std::string home;
    if (auto value = env_var("HOME"); value && !value->empty()) home = *value;
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) home = entry->pw_dir;
    }
    if (home.empty()) return home_directory() / "Documents";
    return fs::path(home) / "Documents";
}

}  // namespace

// A missing file means nothing was chosen yet and gives an empty preference. A file that exists
// but can't be read or parsed is an error: taken as empty, it would let the next writer replace
// the known roots with almost nothing.
Result<Preference> read_preference() {
    auto text = read_file_bytes(preference_file());
    if (!text.ok()) {
        if (!fs::exists(preference_file())) return Preference{};
        return std::move(text).error().wrap("无法读取项目保存位置");
    }
    return parse_preference(*text).context("项目保存位置配置损坏");
}

Result<Json> preference_to_json(const Preference& preference) {
    const auto text_of = [](const fs::path& path) -> Result<std::string> {
        if (!is_valid_utf8(path.native())) return Error("项目保存位置不是有效的 UTF-8 路径：" + path_display(path));
        return path.native();
    };
    Json document = Json::object();
    // Null stands for "use the default", so the key is present even when nothing is chosen.
    document["directory"] = nullptr;
    if (preference.directory) document["directory"] = TRY(text_of(*preference.directory));
    document["roots"] = Json::array();
    for (const fs::path& root : preference.roots) document["roots"].push_back(TRY(text_of(root)));
    return document;
}

fs::path default_projects_root() {
    if (env_var("VANTREL_HOME") || env_var("CADDREL_HOME")) return resolve_data_directory() / "projects";
    return documents_folder() / "vantrel";
}

// The check covers the default as well as the chosen path, since a relative HOME would give a
// relative default. The folder itself may not exist yet.
Result<fs::path> current_project_storage_directory() {
    const Preference preference = TRY(read_preference());
    fs::path directory = preference.directory.value_or(default_projects_root());
    if (!is_absolute_text(directory)) return Error("项目保存位置必须为绝对路径");
    return directory;
}

// Gives the data directory's own folder first, then the stored roots in their order, the default,
// and the chosen directory. A repeated path keeps its first place. One relative entry fails the
// whole list instead of being skipped.
Result<std::vector<fs::path>> list_project_roots() {
    const Preference preference = TRY(read_preference());
    std::vector<fs::path> roots;
    push_unique_path(roots, resolve_data_directory() / "projects");
    for (const fs::path& root : preference.roots) push_unique_path(roots, root);
    push_unique_path(roots, default_projects_root());
    if (preference.directory) push_unique_path(roots, *preference.directory);
    for (const fs::path& root : roots)
        if (!is_absolute_text(root)) return Error("项目保存位置配置无效");
    return roots;
}

// For an id starting "3f2a9c10", the name "intro-3f2a9c10" matches and "intro3f2a9c10" doesn't,
// because the "-" is part of the suffix compared.
bool directory_matches_project(std::string_view name, std::string_view id) {
    if (name == id) return true;
    const auto ends_with_part = [&](std::size_t length) {
        if (length > id.size()) return false;
        const std::string suffix = "-" + std::string(id.substr(0, length));
        return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
    };
    return ends_with_part(8) || ends_with_part(16) || ends_with_part(id.size());
}

bool same_path(const fs::path& a, const fs::path& b) {
    return a.native() == b.native() || path_components(a.native()) == path_components(b.native());
}

void push_unique_path(std::vector<fs::path>& paths, const fs::path& path) {
    for (const fs::path& known : paths)
        if (same_path(known, path)) return;
    paths.push_back(path);
}

Result<void> remember_project_root(const fs::path& root) {
    std::error_code ec;
    // With `ec` given, a missing folder or a failed lookup lands in the same error instead of
    // throwing.
    if (!is_absolute_text(root) || !fs::is_directory(root, ec)) return Error("项目保存目录无效");
    const auto known = [&](const Preference& preference) {
        for (const fs::path& r : preference.roots)
            if (same_path(r, root)) return true;
        return false;
    };
    // A first look without the lock: a root that is already known costs one read and no wait.
    if (known(TRY(read_preference()))) return {};
    // The lock file lives in the data directory, so that must exist before the lock is taken.
    TRY(ensure_data_directory());
    FileLock lock = TRY(FileLock::acquire(storage_lock_file()));
    // Another writer may have saved since the first look. Adding to the earlier copy would drop
    // its change.
    Preference preference = TRY(read_preference());
    if (known(preference)) return {};
    preference.roots.push_back(root);
    return write_preference(preference);
}

Result<Json> get_project_storage() {
    const fs::path fallback = default_projects_root();
    const fs::path current = TRY(current_project_storage_directory());
    Json info = Json::object();
    info["directory"] = path_display(current);
    info["defaultDirectory"] = path_display(fallback);
    return info;
}

Result<void> check_directory_writable(const fs::path& directory) {
    const fs::path probe = directory / (".vantrel-write-check-" + new_uuid_v4());
    Result<void> outcome;
    // O_EXCL makes the open fail on an existing file, so the probe never writes into one.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        outcome = Error::from_errno(errno);
    } else {
        outcome = sync_file(fd);
        ::close(fd);
    }
    const bool removed = ::unlink(probe.c_str()) == 0;
    // Saved at once, since later calls may change errno. It is reported only when creating and
    // syncing worked, so the earlier cause wins.
    const int unlink_errno = errno;
    if (!outcome.ok()) return std::move(outcome).error().wrap("项目保存目录不可写");
    if (!removed) return Error::from_errno(unlink_errno).wrap("项目保存目录不可写");
    return {};
}

Result<Json> set_project_storage(const std::optional<fs::path>& path) {
    TRY(ensure_data_directory());
    // Gives up at once when the lock is held, where remember_project_root waits for it.
    std::optional<FileLock> lock = TRY(FileLock::try_acquire(storage_lock_file()));
    if (!lock) return Error::from_errno(EWOULDBLOCK).wrap("项目保存位置正在修改，请重试");
    Preference preference = TRY(read_preference());
    // Taken before the change and added to the roots below, so that projects in the old folder are
    // still found.
    const fs::path previous = preference.directory.value_or(default_projects_root());
    const fs::path target = path.value_or(default_projects_root());
    if (!is_absolute_text(target)) return Error("项目保存位置必须为绝对路径");
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) return Error(ec.message()).wrap("无法创建项目保存目录");
    // Canonical form needs an existing path, so the folder is created first. Links are resolved
    // here, and the resolved path is the one probed and stored.
    const fs::path canonical = fs::canonical(target, ec);
    if (ec) return Error(ec.message());
    TRY(check_directory_writable(canonical));
    push_unique_path(preference.roots, previous);
    push_unique_path(preference.roots, canonical);
    // Returning to the default stores no path, so the default is worked out again at later reads.
    // Its present folder still joins the roots.
    preference.directory = path ? std::optional<fs::path>(canonical) : std::nullopt;
    TRY(write_preference(preference));
    // Sent after the write, so a listener that reads the preference in response finds the new
    // value. The lock is still held here, which doesn't block readers.
    emit_frontend_event("project-changed", Json{{"reason", "projectStorage"}});
    return get_project_storage();
}

}  // namespace vantrel::store
