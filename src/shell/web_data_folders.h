#pragma once
// Where the web view keeps the page's storage: folders named by the bundle
// identifier under the user's data and cache folders, with the storage of
// the former identifier kept reachable.

#include <string_view>

#include "base/result.h"
#include "shell/main_window.h"

namespace vantrel::shell {

// $XDG_DATA_HOME and $XDG_CACHE_HOME when they are absolute paths, else
// ~/.local/share and ~/.cache, each joined with `identifier`. Touches
// nothing on disk.
WebDataFolders web_data_folders(std::string_view identifier);

// For "app.vantrel.desktop", links the data folder to the one of
// "app.caddrel.desktop" when only that one exists; any other identifier
// links nothing. Fails with "无法初始化 Vantrel 界面存储兼容路径" wrapping
// the link's error.
Result<void> link_former_web_data(std::string_view identifier);

}  // namespace vantrel::shell
