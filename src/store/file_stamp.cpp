/*
 * Builds a stamp from a single stat call, joining seconds and nanoseconds into one count: 2 s and
 * 5 ns give 2000000005.
 */
#include "store/file_stamp.h"

#include <sys/stat.h>

namespace vantrel::store {

std::optional<FileStamp> stamp_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size,
                     std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace vantrel::store
