/*
 * Fetches missing speech models into the data directory while reporting progress on a job. Under a
 * file lock, the preparation first installs the recognizer package (download, unpack with tar,
 * move the files into place) and then fetches the detector model. Both downloads take the same
 * path: a part file is filled chunk by chunk, with a look at the cancel marker before each read,
 * and is renamed to its destination at the end. Blocking file work in the download loop is handed
 * to the blocking pool, and errors travel back as results, so that cleanup can run before they are
 * returned.
 */
#include "content/model_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <system_error>
#include <vector>

#include "base/env.h"
#include "base/files.h"
#include "base/json_fields.h"
#include "base/locks.h"
#include "base/process.h"
#include "base/uuid.h"
#include "content/speech_recognition.h"
#include "media/local_jobs.h"
#include "net/http_client.h"
#include "net/redirects.h"
#include "store/data_directory.h"

namespace vantrel::content {

namespace fs = std::filesystem;
using net::HttpRequest;

namespace {

// Names both the archive in the release address and the top folder inside it, so the two uses have
// to change together.
constexpr const char* kPackageFolder = "sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17";
constexpr const char* kReleaseBase = "https://github.com/k2-fsa/sherpa-onnx/releases/download/asr-models/";

bool is_model_file(const fs::path& path) {
    // With an error code the check does not throw: a path that is missing or cannot be examined
    // counts as no model file.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// The part file of one download: closed and removed unless it was renamed.
class PartFile {
public:
    explicit PartFile(fs::path path) : path_(std::move(path)) {}
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) {
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }

    Result<void> open() {
        // Close-on-exec keeps child processes, such as the tar started later, from inheriting the
        // descriptor.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) return Error::from_errno(errno);
        return {};
    }
    bool is_open() const noexcept { return fd_ >= 0; }
    Result<void> write(std::string_view bytes) { return write_all(fd_, bytes); }
    Result<void> commit(const fs::path& destination) {
        // The descriptor is given up before the result of close is known, so the destructor cannot
        // close the same number again after it has been reused. Close is checked because it can
        // report a write error that came late.
        if (::close(std::exchange(fd_, -1)) != 0) return Error::from_errno(errno);
        std::error_code error;
        // Replaces an existing destination in one step, so readers see the old file or the
        // complete new one. On failure committed_ stays false and the destructor deletes the part
        // file.
        fs::rename(path_, destination, error);
        if (error) return Error(error.message());
        committed_ = true;
        return {};
    }

private:
    fs::path path_;
    int fd_ = -1;
    bool committed_ = false;
};

constexpr int kMaxRedirects = 10;
constexpr auto kCancelLookInterval = std::chrono::seconds(1);

HttpRequest model_request(const std::string& url) {
    // The release location redirects to its file host; the environment's
    // proxies apply as for every client but the stock one. A transfer below
    // one byte a second for a minute has stalled.
    return HttpRequest{.url = url,
                       .connect_timeout = std::chrono::seconds(30),
                       .proxy = net::ProxyMode::environment,
                       .low_speed_bytes_per_second = 1,
                       .low_speed_window = std::chrono::seconds(60)};
}

Result<void> write_piece(PartFile& part, std::string_view piece, std::uint64_t& received,
                         std::optional<std::uint64_t> total, Json& job, double from, double to) {
    TRY(part.write(piece));
    received += piece.size();
    // Without a stated length, or with a length of 0, there is no share to compute, and the job is
    // neither changed nor saved here.
    if (total && *total > 0) {
        // With from 0.0, to 0.9 and 50 of 200 bytes received, the share is 0.25 and the progress
        // 0.225. The cap holds the progress at `to` if more arrives than was stated.
        const double share = std::min(static_cast<double>(received) / static_cast<double>(*total), 1.0);
        job["progress"] = from + (to - from) * share;
        TRY(media::save_job_and_notify(job));
    }
    return {};
}

Task<Result<void>> download_to_file(const std::string& url, const fs::path& destination, Json& job, double from,
                                    double to) {
    const std::string_view job_id = CO_TRY(require_string_field(job, "id"));
    const fs::path marker = media::job_cancel_marker_path(job_id);
    // Placed in the destination's own folder because a rename does not work across file systems.
    // No file exists until open() is called.
    PartFile part(destination.parent_path() / (new_uuid_v4() + ".part"));

    auto sent = co_await net::send_following_redirects(model_request(url), kMaxRedirects);
    if (!sent.ok()) co_return std::move(sent).error().wrap("无法连接模型下载地址，请检查网络");
    net::HttpResponse response = std::move(sent).value();
    const long status = response.status();
    if (status < 200 || status > 299) co_return Error("下载识别模型失败（" + std::to_string(status) + "）");
    const std::optional<std::uint64_t> total = response.content_length();
    // Opened only after a 2xx status, so a refused request creates no file. The lambda may capture
    // by reference because this coroutine stays suspended until it has run.
    auto opened = co_await run_blocking([&] { return part.open(); });
    CO_TRY(std::move(opened));

    std::uint64_t received = 0;
    for (;;) {
        if (take_cancel_marker(marker)) co_return Error("任务已取消");
        // The marker is looked at again at least once a second, also while
        // nothing arrives.
        auto raced = co_await race_cancellable(net::read_response_chunk(response), sleep_for(kCancelLookInterval));
        // The timer won the race: no chunk came within the interval, so go back and look at the
        // marker.
        if (!raced) continue;
        const std::optional<std::string> piece = CO_TRY(std::move(*raced));
        // An empty optional marks the end of the body.
        if (!piece) break;
        auto written = co_await run_blocking([&] { return write_piece(part, *piece, received, total, job, from, to); });
        CO_TRY(std::move(written));
    }
    auto committed = co_await run_blocking([&] { return part.commit(destination); });
    co_return committed;
}

Result<void> create_folder(const fs::path& path, bool parents) {
    std::error_code error;
    if (parents) fs::create_directories(path, error);
    else if (!fs::create_directory(path, error) && !error) error = std::make_error_code(std::errc::file_exists);
    if (error) return Error(error.message());
    return {};
}

Result<void> move_model_files(const fs::path& unpacked, const fs::path& target) {
    TRY(create_folder(target, true));
    const std::vector<std::string> names{"model.int8.onnx", "tokens.txt", "LICENSE"};
    for (const std::string& name : names) {
        std::error_code error;
        // A rename replaces a file of the same name in the target. A name missing from the package
        // ends the move with an error, and files moved before it stay in the target.
        fs::rename(unpacked / name, target / name, error);
        if (error) return Error(error.message());
    }
    return {};
}

Task<Result<void>> unpack_package(const fs::path& package, const fs::path& extract, const fs::path& target) {
    CO_TRY(create_folder(extract, false));
    // Output is read and dropped rather than inherited: in MCP mode this
    // process's standard output carries the protocol.
    ProcessSpec spec{.program = "tar",
                     .args = {"-xjf", package.string(), "-C", extract.string()},
                     .die_with_parent = true};
    auto ran = co_await run_process(std::move(spec), CaptureLimits{0, 0});
    const CapturedOutput output = CO_TRY(std::move(ran));
    if (!output.status.success()) co_return Error("识别模型解压失败");
    // A package from a replaced address must also hold its files under this folder name, or the
    // move fails.
    co_return move_model_files(extract / kPackageFolder, target);
}

// Fetches and installs the recognizer package; removes the package and the
// unpacking folder whatever happens.
Task<Result<void>> install_recognizer(const fs::path& models, Json& job) {
    // A fresh id for each attempt keeps leftovers of an interrupted one from colliding with the
    // new archive or folder.
    const std::string attempt = new_uuid_v4();
    const fs::path package = models / ("sensevoice-" + attempt + ".tar.bz2");
    const fs::path extract = models / ("sensevoice-extract-" + attempt);
    // The package takes the progress from 0 to 0.9; the detector model continues from 0.9 to 0.98.
    auto downloaded = co_await download_model_file(sensevoice_package_url(), package, job, 0.0, 0.9);
    Result<void> outcome = std::move(downloaded);
    if (outcome.ok()) {
        auto unpacked = co_await unpack_package(package, extract, models / "sensevoice");
        outcome = std::move(unpacked);
    }
    // Reached after success and failure alike. The folder may not exist yet if the download
    // failed, which remove_all accepts.
    remove_quietly(extract);
    remove_quietly(package);
    co_return outcome;
}

}  // namespace

std::string sensevoice_package_url() {
    // A variable that is set but empty counts as not set.
    if (auto url = env_var("VANTREL_SENSEVOICE_MODEL_URL"); url && !url->empty()) return *url;
    return std::string(kReleaseBase) + kPackageFolder + ".tar.bz2";
}

std::string silero_vad_url() {
    if (auto url = env_var("VANTREL_SILERO_VAD_URL"); url && !url->empty()) return *url;
    return std::string(kReleaseBase) + "silero_vad.onnx";
}

// Takes the address and the path by value: they live in this coroutine's frame while the inner
// coroutine works with references to them.
Task<Result<void>> download_model_file(std::string url, fs::path destination, Json& job, double from, double to) {
    co_return co_await download_to_file(url, destination, job, from, to);
}

Task<Result<void>> prepare_speech_models(const SenseVoiceModelPaths& paths, Json& job) {
    job["message"] = "下载识别模型";
    job["progress"] = 0u;
    CO_TRY(media::save_job_and_notify(job));
    const fs::path models = store::resolve_data_directory() / "models";
    CO_TRY(create_folder(models, true));
    // Waiting for the lock may take as long as another job's download.
    const fs::path lock_path = models / "models.lock";
    auto locked = co_await run_blocking([&] { return FileLock::acquire(lock_path); });
    // Held until this coroutine ends, over both downloads and the cleanup after a failure.
    const FileLock lock = CO_TRY(std::move(locked));

    // Checked only after the lock is held, so files that another job installed during the wait are
    // seen. One missing file of the two is enough to fetch the whole package.
    const bool need_recognizer = !is_model_file(paths.model) || !is_model_file(paths.tokens);
    Result<void> outcome;
    if (need_recognizer) {
        auto installed = co_await install_recognizer(models, job);
        outcome = std::move(installed);
    }
    if (outcome.ok() && !is_model_file(paths.vad)) {
        auto fetched = co_await download_model_file(silero_vad_url(), paths.vad, job, 0.9, 0.98);
        outcome = std::move(fetched);
    }
    // Only this attempt's own recognizer files go; one installed earlier stays.
    if (!outcome.ok() && need_recognizer) remove_quietly(models / "sensevoice");
    co_return outcome;
}

}  // namespace vantrel::content
