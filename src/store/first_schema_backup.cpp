/*
 * Writes the copy under a unique temporary name, syncs it and only then links it to the backup
 * name. The temporary name is removed whether or not those steps succeed.
 */
#include "store/first_schema_backup.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "base/files.h"
#include "base/uuid.h"
#include "store/project_lookup.h"

namespace vantrel::store {

namespace fs = std::filesystem;

namespace {

Result<void> write_synced_file(const fs::path& path, std::string_view bytes) {
    // O_EXCL makes the open fail if the name is taken, and 0600 limits access to the owner.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Error::from_errno(errno);
    Result<void> outcome = write_all(fd, bytes);
    if (outcome.ok()) outcome = sync_file(fd);
    // A close error counts only when writing and syncing succeeded, so the first failure is the
    // one reported.
    if (::close(fd) != 0 && outcome.ok()) outcome = Error::from_errno(errno);
    return outcome;
}

}  // namespace

Result<void> back_up_first_schema_document(const fs::path& project_directory) {
    const fs::path backup = project_directory / "project.v1.backup.json";
    // An existing backup ends the call successfully before project.json is read.
    if (::access(backup.c_str(), F_OK) == 0) return {};
    const std::string bytes = TRY(read_file_bytes(project_document_path(project_directory)));
    const fs::path temp = sibling_temp_path(backup, new_uuid_v4() + ".tmp");
    Result<void> outcome = write_synced_file(temp, bytes);
    // link() refuses an existing name: a backup that appeared meanwhile stays as it is.
    if (outcome.ok() && ::link(temp.c_str(), backup.c_str()) != 0 && errno != EEXIST)
        outcome = Error::from_errno(errno);
    ::unlink(temp.c_str());
    return outcome;
}

}  // namespace vantrel::store
