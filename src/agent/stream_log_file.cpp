/*
 * Does the conversation log's file work: appending one line, emptying the file and reading it
 * whole. Each call opens the log by its path and closes it again, so no descriptor is kept between
 * calls. An append hands the result of its write, and then of its flush, to a step that undoes it
 * on failure. The flush hook is the only state the calls share.
 */
#include "agent/stream_log_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files.h"
#include "base/process_hook.h"

namespace vantrel::agent {

namespace {

constinit ProcessHook<std::function<Result<void>(int)>> flush_hook;

Result<void> flush_log(int fd) {
    if (const auto hook = flush_hook.get()) return (*hook)(fd);
    return sync_file(fd);
}

// Closes the descriptor on every way out.
class OpenLog {
public:
    explicit OpenLog(int fd) : fd_(fd) {}
    // Two copies would close the same number twice, and the second close could hit a file opened
    // in the meantime.
    OpenLog(const OpenLog&) = delete;
    OpenLog& operator=(const OpenLog&) = delete;
    ~OpenLog() { ::close(fd_); }
    int fd() const { return fd_; }

private:
    int fd_;
};

Result<int> open_log(const std::filesystem::path& log, int flags) {
    const int fd = ::open(log.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return Error::from_errno(errno);
    return fd;
}

// The failure of `attempt`, after the file was cut back to `length`.
Result<void> cut_back(int fd, off_t length, Result<void> attempt) {
    if (!attempt.ok()) {
        // Only an interrupted truncate is tried again. After any other error the loop ends, and
        // the caller still gets the attempt's own failure, not the truncate's.
        while (::ftruncate(fd, length) != 0 && errno == EINTR) {
        }
    }
    return attempt;
}

}  // namespace

Result<void> append_log_line(const std::filesystem::path& log, std::string_view line, bool flush) {
    const OpenLog file(TRY(open_log(log, O_WRONLY | O_APPEND | O_CREAT)));
    struct stat status {};
    // The length must be taken before the write, because a failed append cuts back to it: with 100
    // bytes in the file and 30 of a 50-byte line written, the file returns to 100. This holds only
    // while nobody else appends in between.
    if (::fstat(file.fd(), &status) != 0) return Error::from_errno(errno);
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    TRY(cut_back(file.fd(), status.st_size, write_all(file.fd(), bytes)));
    if (flush) TRY(cut_back(file.fd(), status.st_size, flush_log(file.fd())));
    return {};
}

Result<void> empty_log(const std::filesystem::path& log) {
    const OpenLog file(TRY(open_log(log, O_WRONLY | O_TRUNC | O_CREAT)));
    return flush_log(file.fd());
}

Result<std::optional<std::string>> read_log_if_present(const std::filesystem::path& log) {
    // This open only tests whether the log can be read. A failure of the later read_file_bytes is
    // passed on as an error, not as an absent log.
    const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::optional<std::string>();
    ::close(fd);
    return std::optional<std::string>(TRY(read_file_bytes(log)));
}

void set_stream_log_flush_hook(std::function<Result<void>(int fd)> hook) { flush_hook.set(std::move(hook)); }

}  // namespace vantrel::agent
