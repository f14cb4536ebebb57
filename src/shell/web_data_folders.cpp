/*
 * Derives the web view's storage folders from an identifier and keeps the former data folder
 * reachable through a link.
 */
#include "shell/web_data_folders.h"

#include "store/data_directory.h"

namespace vantrel::shell {
namespace {

constexpr std::string_view kFormerIdentifier = "app.caddrel.desktop";

}  // namespace

WebDataFolders web_data_folders(std::string_view identifier) {
    return {.data = store::application_data_root() / identifier, .cache = store::user_cache_root() / identifier};
}

Result<void> link_former_web_data(std::string_view identifier) {
    if (identifier != app_config::bundle_identifier) return ok();
    const std::filesystem::path root = store::application_data_root();
    // Only the data folder is linked; the cache folder is left alone. Link errors are wrapped so
    // that the caller sees which step failed.
    Result<void> linked = store::link_legacy_data_path(root / identifier, root / kFormerIdentifier);
    if (!linked.ok()) return std::move(linked).error().wrap("无法初始化 Vantrel 界面存储兼容路径");
    return ok();
}

}  // namespace vantrel::shell
