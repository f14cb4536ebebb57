/*
 * Sweeps a media folder for download folders left behind, judging each by its owner record or,
 * without one, by its age.
 */
#include "online/stock_download_folders.h"

#include <chrono>
#include <system_error>

#include "base/owned_folder.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;

// Far beyond any download's run: every attempt of one has a time-out of minutes.
constexpr auto kOwnerlessAge = std::chrono::hours(24);

bool older_than_a_day(const fs::path& folder) {
    std::error_code error;
    const auto modified = fs::last_write_time(folder, error);
    // An unreadable time counts as not old, so the folder is kept.
    return !error && fs::file_time_type::clock::now() - modified > kOwnerlessAge;
}

bool abandoned(const fs::path& folder) {
    // A readable owner settles the matter alone; age is not considered, however old the folder is.
    if (folder_owner(folder)) return folder_owner_provably_gone(folder);
    return older_than_a_day(folder);
}

}  // namespace

void remove_abandoned_download_folders(const fs::path& media_folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(media_folder, error)) {
        if (!entry.path().filename().string().starts_with(kDownloadFolderPrefix)) continue;
        std::error_code ignored;
        // is_directory follows links, so a link to a folder has to be ruled out separately.
        if (!entry.is_directory(ignored) || entry.is_symlink(ignored)) continue;
        if (abandoned(entry.path())) fs::remove_all(entry.path(), ignored);
    }
}

}  // namespace vantrel::online
