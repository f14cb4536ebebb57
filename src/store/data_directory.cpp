/*
 * Works out where the program keeps its data and prepares that place. The paths come from
 * environment variables with fixed fallbacks. ensure_data_directory first links an older data
 * folder to the current path if need be and then creates the folders; the other way round, the new
 * directory would end the linking step at once and the old data would not be found. The sort at
 * the end is independent of this and puts the newest records first.
 */
#include "store/data_directory.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "base/env.h"
#include "base/files.h"

namespace vantrel::store {
namespace fs = std::filesystem;

namespace {

// Names the same two variables as resolve_data_directory; the two must stay in step.
bool home_override_set() { return env_var("VANTREL_HOME") || env_var("CADDREL_HOME"); }

Result<void> make_directories(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return Error(ec.message());
    return {};
}

}  // namespace

fs::path home_directory() {
    if (auto home = env_var("HOME")) return *home;
    if (auto profile = env_var("USERPROFILE")) return *profile;
    return ".";
}

fs::path application_data_root() {
    // An empty or relative value is ignored, so the result does not depend on the working
    // directory through this variable.
    if (auto xdg = env_var("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') return *xdg;
    return home_directory() / ".local" / "share";
}

fs::path user_cache_root() {
    if (auto xdg = env_var("XDG_CACHE_HOME"); xdg && !xdg->empty() && xdg->front() == '/') return *xdg;
    return home_directory() / ".cache";
}

fs::path resolve_data_directory() {
    if (auto home = env_var("VANTREL_HOME")) return *home;
    if (auto legacy = env_var("CADDREL_HOME")) return *legacy;
    return application_data_root() / "Vantrel";
}

Result<void> link_legacy_data_path(const fs::path& current, const fs::path& legacy) {
    struct stat info {};
    // lstat looks at the link itself, so a dangling link is reported as an error below instead of
    // passing for a free path.
    if (::lstat(current.c_str(), &info) == 0) {
        struct stat target {};
        const bool is_dir = S_ISDIR(info.st_mode) ||
                            (S_ISLNK(info.st_mode) && ::stat(current.c_str(), &target) == 0 && S_ISDIR(target.st_mode));
        if (is_dir) return {};
        return Error("Vantrel 数据路径不是有效目录：" + path_display(current));
    }
    if (errno != ENOENT) return Error::from_errno(errno).wrap("无法检查 Vantrel 数据路径");

    if (::stat(legacy.c_str(), &info) != 0) {
        // There is no old data either, so nothing needs a link.
        if (errno == ENOENT) return {};
        return Error::from_errno(errno).wrap("无法检查旧数据目录");
    }
    if (!S_ISDIR(info.st_mode)) return Error("旧数据路径不是有效目录：" + path_display(legacy));

    TRY(make_directories(current.parent_path()));
    std::error_code ec;
    // The link gets the resolved absolute target, so it does not depend on other links on the way.
    const fs::path canonical_legacy = fs::canonical(legacy, ec);
    if (ec) return Error(ec.message()).wrap("无法解析旧数据目录");
    if (::symlink(canonical_legacy.c_str(), current.c_str()) == 0) return {};
    // Kept at once, since the calls below may overwrite errno.
    const int link_errno = errno;
    const fs::path canonical_current = fs::canonical(current, ec);
    // If another process made the same link in the meantime, the goal is reached and the failure
    // does not count.
    if (!ec && canonical_current == canonical_legacy) return {};
    return Error::from_errno(link_errno)
        .wrap("无法为旧数据建立 Vantrel 兼容路径（" + path_display(current) + " → " + path_display(legacy) +
              "）。旧数据未移动或删除；请修复目录权限后重试。");
}

Result<void> ensure_data_directory() {
    if (!home_override_set()) {
        const fs::path root = application_data_root();
        TRY(link_legacy_data_path(root / "Vantrel", root / "Caddrel"));
    }
    TRY(make_directories(resolve_data_directory()).context("无法创建 Vantrel 数据目录"));
    // Folders that already exist are no error, so this can run at every start.
    for (const char* folder : {"projects", "jobs", "agent-workspaces", "models", "skills"})
        TRY(make_directories(resolve_data_directory() / folder));
    return {};
}

void sort_by_created_at(std::vector<Json>& records) {
    const auto key = [](const Json& record) { return json_string_member(record, "createdAt"); };
    std::stable_sort(records.begin(), records.end(), [&](const Json& a, const Json& b) {
        const std::string* ka = key(a);
        const std::string* kb = key(b);
        // Records without a text createdAt go last. Two of them compare as equal, which the sort
        // requires, and keep their order.
        if (!ka || !kb) return ka && !kb;
        // Compares text, so the order is by age only if the times share one fixed-width format.
        return *ka > *kb;
    });
}

}  // namespace vantrel::store
