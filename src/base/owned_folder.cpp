#include "base/owned_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/files.h"
#include "base/uuid.h"

namespace vantrel {
namespace {

constexpr std::string_view kMakingMark = ".making-";

// Written under a name of its own and renamed, so a reader never sees half
// an owner. Not synchronised: after a power loss the boot id tells anyway.
Result<void> write_owner(const std::filesystem::path& folder, const ProcessIdentity& identity) {
    const std::string text = to_compact_json(process_identity_json(identity));
    const std::filesystem::path temp = folder / ("owner." + new_uuid_v4() + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Error::from_errno(errno);
    const Result<void> written = write_all(fd, text);
    ::close(fd);
    if (written.ok() && ::rename(temp.c_str(), (folder / kFolderOwnerFile).c_str()) == 0) return {};
    const int saved = errno;
    ::unlink(temp.c_str());
    return written.ok() ? Error::from_errno(saved) : written;
}

// The older way, for where the atomic one cannot work: a folder in place,
// its owner recorded as well as it can be.
Result<bool> create_in_place(const std::filesystem::path& path, mode_t mode,
                             const std::optional<ProcessIdentity>& identity) {
    if (::mkdir(path.c_str(), mode) != 0) {
        if (errno == EEXIST) return false;
        return Error::from_errno(errno);
    }
    if (identity) (void)write_owner(path, *identity);
    return true;
}

void remove_quietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace

Result<bool> create_owned_folder(const std::filesystem::path& path, mode_t mode) {
    const std::optional<ProcessIdentity> identity = current_process_identity();
    if (!identity) return create_in_place(path, mode, identity);
    const std::filesystem::path making =
        path.parent_path() / (path.filename().string() + std::string(kMakingMark) + new_uuid_v4());
    if (::mkdir(making.c_str(), mode) != 0) return Error::from_errno(errno);
    if (auto written = write_owner(making, *identity); !written.ok()) {
        remove_quietly(making);
        return std::move(written).error();
    }
    // A plain rename would replace an empty folder at `path`: a lock whose
    // maker died before recording itself would silently change hands.
    if (::renameat2(AT_FDCWD, making.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
    const int saved = errno;
    remove_quietly(making);
    if (saved == EEXIST) return false;
    if (saved == EINVAL || saved == ENOSYS) return create_in_place(path, mode, identity);
    return Error::from_errno(saved);
}

std::optional<ProcessIdentity> folder_owner(const std::filesystem::path& folder) {
    auto owner = read_json_file(folder / kFolderOwnerFile);
    if (!owner.ok()) return std::nullopt;
    return process_identity_from_json(*owner);
}

bool folder_owner_provably_gone(const std::filesystem::path& folder) {
    const auto identity = folder_owner(folder);
    return identity && process_provably_gone(*identity);
}

bool is_folder_in_making(std::string_view name, std::string_view final_name) {
    return name.size() > final_name.size() + kMakingMark.size() && name.starts_with(final_name) &&
           name.substr(final_name.size()).starts_with(kMakingMark);
}

}  // namespace vantrel
