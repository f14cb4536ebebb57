#pragma once
// Opening folders, addresses and files with the desktop's own programs:
// GIO's default handlers, and the file manager's D-Bus interface to show a
// file in its folder. Nothing here waits for a launched program.

#include "desktop/opener.h"

namespace vantrel::shell {

class GioOpener : public desktop::Opener {
public:
    // False when no program would take the folder; the system's text when
    // the chosen one could not be started.
    Result<bool> open_folder(const std::filesystem::path& folder) override;
    Result<void> open_url(std::string_view url) override;
    // org.freedesktop.FileManager1.ShowItems on the session bus; without a
    // file manager there, the file's folder is opened instead.
    Result<bool> reveal_file(const std::filesystem::path& path) override;
};

}  // namespace vantrel::shell
