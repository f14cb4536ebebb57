/*
 * Opens, writes and closes a file, reporting the first step that failed.
 */
#include "base/write_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "base/files.h"

namespace vantrel {

Result<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Error::from_errno(errno);
    Result<void> written = write_all(fd, bytes);
    // A failed close can reveal a late write error, but it must not replace an earlier one.
    if (::close(fd) != 0 && written) return Error::from_errno(errno);
    return written;
}

}  // namespace vantrel
