/*
 * Reads a file's size and modification time with a single stat call, so both describe the same
 * moment; a time of 1.5 s becomes 1500.0 ms.
 */
#include "content/transcript_source.h"

#include <cerrno>

#include <sys/stat.h>

namespace vantrel::content {

Result<SourceFileStamp> read_source_file_stamp(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return Error::from_errno(errno);
    if (status.st_mtim.tv_sec < 0) return Error("文件修改时间早于 1970-01-01");
    const double seconds = static_cast<double>(status.st_mtim.tv_sec) + static_cast<double>(status.st_mtim.tv_nsec) / 1e9;
    return SourceFileStamp{static_cast<std::uint64_t>(status.st_size), seconds * 1000.0};
}

}  // namespace vantrel::content
