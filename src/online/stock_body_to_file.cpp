/*
 * Drains an HTTP response into a newly created file while hashing the same bytes, then syncs and
 * closes the file before reporting its size and digest. File work and job saves run through
 * run_blocking, between the awaited network reads. The caller's job record is updated in place as
 * the bytes arrive.
 */
#include "online/stock_body_to_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "base/files.h"
#include "base/hash.h"
#include "media/local_jobs.h"

namespace vantrel::online {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kProgressInterval = std::chrono::milliseconds(250);

// The descriptor of the file being written, closed on every way out.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const noexcept { return fd_; }
    // The descriptor is given up before the result is known, so the destructor cannot close the
    // same number again after a failure. Closing explicitly also lets a late write error reach the
    // caller, which the destructor would drop.
    Result<void> close() {
        if (::close(std::exchange(fd_, -1)) != 0) return Error::from_errno(errno);
        return {};
    }

private:
    int fd_;
};

Result<OpenFile> create_new_file(const std::filesystem::path& file) {
    // O_EXCL makes an existing file an error instead of overwriting it.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Error::from_errno(errno);
    return OpenFile(fd);
}

// The download fills only the first 0.9 of the progress: 50 of 200 bytes gives 0.225. A total of
// zero is treated like an unknown one, which avoids dividing by zero.
void record_progress(Json& job, std::uint64_t downloaded, std::optional<std::uint64_t> total) {
    job["downloadedBytes"] = downloaded;
    job["totalBytes"] = total ? Json(*total) : Json(nullptr);
    if (total && *total > 0)
        job["progress"] = static_cast<double>(downloaded) / static_cast<double>(*total) * 0.9;
    else
        job["progress"] = 0u;
}

}  // namespace

Task<Result<StreamedStockFile>> stream_stock_body(net::HttpResponse& response, std::filesystem::path file,
                                                  std::optional<std::uint64_t> total, Json& job) {
    auto created = co_await run_blocking([&] { return create_new_file(file); });
    OpenFile output = CO_TRY(std::move(created));
    Sha256Digest digest;
    std::uint64_t downloaded = 0;
    auto last_progress = Clock::now();
    for (;;) {
        auto read = co_await net::read_response_chunk(response);
        if (!read.ok()) {
            // A body that ended early gets the same message as a wrong length below; other read
            // errors ask the user to try again.
            if (net::body_cut_short(response)) co_return std::move(read).error().wrap("资源文件为空或下载不完整");
            co_return std::move(read).error().wrap("素材下载中断，请重试");
        }
        const std::optional<std::string>& chunk = read.value();
        // No chunk means the end of the body, the first point where the length can be compared
        // with total.
        if (!chunk) {
            if (downloaded == 0 || (total && *total != downloaded)) co_return Error("资源文件为空或下载不完整");
            break;
        }
        downloaded += chunk->size();
        // Checked before the write, so the piece that crosses the limit never reaches the disk.
        if (downloaded > kMaxStockFileBytes) co_return Error("素材超过 512 MiB 下载限制");
        auto written = co_await run_blocking([&]() -> Result<void> {
            TRY(write_all(output.fd(), *chunk));
            digest.update(*chunk);
            return {};
        });
        CO_TRY(std::move(written));
        if (Clock::now() - last_progress > kProgressInterval) {
            record_progress(job, downloaded, total);
            auto saved = co_await run_blocking([&] { return media::save_job_and_notify(job); });
            CO_TRY(std::move(saved));
            // Taken after the save, so a slow save does not use up the next interval.
            last_progress = Clock::now();
        }
    }
    auto synced = co_await run_blocking([&]() -> Result<void> {
        TRY(sync_file(output.fd()));
        return output.close();
    });
    CO_TRY(std::move(synced));
    co_return StreamedStockFile{.bytes = downloaded, .sha256 = digest.finish_hex()};
}

}  // namespace vantrel::online
