#include "media/job_record_reserve.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "media/local_jobs.h"

namespace vantrel::media {
namespace {

// A final record is its running record plus an error of at most a few
// thousand characters (a helper program's last messages); this holds it
// several times over.
constexpr off_t kReserveBytes = 64 * 1024;

}  // namespace

std::filesystem::path job_record_reserve_path(std::string_view job_id) {
    return job_records_directory() / (std::string(job_id) + ".reserve");
}

void reserve_room_for_job_record(std::string_view job_id) {
    const std::filesystem::path path = job_record_reserve_path(job_id);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Allocated, not written: zeros that a file system compresses or
    // deduplicates would hold no room.
    const int failed = ::posix_fallocate(fd, 0, kReserveBytes);
    ::close(fd);
    if (failed != 0) ::unlink(path.c_str());
}

bool release_job_record_reserve(std::string_view job_id) {
    return ::unlink(job_record_reserve_path(job_id).c_str()) == 0;
}

}  // namespace vantrel::media
