#pragma once
// The download folders ".download-<uuid>" in a project's media folder. Each
// records the process that downloads into it; a process killed mid-download
// leaves its folder behind, and the next download of the project removes it.

#include <filesystem>

namespace vantrel::online {

inline constexpr const char* kDownloadFolderPrefix = ".download-";

// Removes the download folders whose recorded owner is provably gone, and
// those without a readable owner (an older program's, or one cut short on
// its way into place) once they are a day old. Failures are ignored: the
// folders are tried again by the next download.
void remove_abandoned_download_folders(const std::filesystem::path& media_folder);

}  // namespace vantrel::online
