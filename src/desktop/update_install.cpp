/*
 * Installs an unpacked update by swapping folders. The archive is written beside the installed
 * folder, unpacked by tar into a staging folder and checked for the program; two renames then
 * exchange the folders. Scope guards remove the temporary paths on every way out, including when
 * the coroutine is destroyed while suspended.
 */
#include "desktop/update_install.h"

#include <unistd.h>

#include "base/files.h"
#include "base/process.h"
#include "base/uuid.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kQuotedErrorLimit = 4000;

// Removes what it names when it goes, unless released.
class RemovedOnExit {
public:
    // An empty path marks a guard with nothing to remove, which is the state release() leaves.
    // Copying is deleted so that two guards never remove the same path.
    explicit RemovedOnExit(fs::path path) : path_(std::move(path)) {}
    RemovedOnExit(const RemovedOnExit&) = delete;
    RemovedOnExit& operator=(const RemovedOnExit&) = delete;
    ~RemovedOnExit() {
        if (path_.empty()) return;
        // The error_code overload keeps a file-system error from being thrown out of the
        // destructor. A path that was never created counts as no error.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const noexcept { return path_; }
    void release() noexcept { path_.clear(); }

private:
    fs::path path_;
};

Result<void> from_error_code(const std::error_code& error, std::string_view what) {
    if (!error) return ok();
    return Error(std::string(what) + ": " + error.message());
}

// The archive gets mode 0600, readable by its owner only, and its temporary name is a sibling of
// the final one.
Result<void> prepare_staging(const fs::path& staging, const fs::path& packed, const std::string& archive) {
    std::error_code error;
    fs::create_directory(staging, error);
    TRY(from_error_code(error, "Unable to create the update's staging folder"));
    auto written = write_bytes_atomically(packed, archive, sibling_temp_path(packed, new_uuid_v4()), 0600);
    if (!written.ok()) return Error("Unable to store the update archive: " + written.error().message());
    return ok();
}

Task<Result<void>> unpack(const fs::path& packed, const fs::path& staging) {
    ProcessSpec spec{.program = "tar",
                     .args = {"-xzf", packed.string(), "-C", staging.string(), "--no-same-owner"},
                     .die_with_parent = true};
    auto ran = co_await run_process(std::move(spec), CaptureLimits{0, 64 * 1024});
    if (!ran.ok()) co_return Error("Unable to run tar: " + ran.error().message());
    if (!ran->status.success()) {
        // At most the first 4000 bytes of tar's error output are quoted, and trailing line ends
        // are dropped so the message does not end in a blank line.
        std::string reason = ran->stderr_bytes.substr(0, kQuotedErrorLimit);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
        co_return Error("Unable to unpack the update archive" + (reason.empty() ? "" : ": " + reason));
    }
    co_return ok();
}

// The staged folder replaces the installed one; on failure the installed
// one is put back.
Result<void> swap_in(const fs::path& staging, const fs::path& install_folder, const fs::path& previous) {
    std::error_code error;
    fs::rename(install_folder, previous, error);
    TRY(from_error_code(error, "Unable to move the installed version aside"));
    fs::rename(staging, install_folder, error);
    if (error) {
        // A separate error code for the way back, so that the message below still reports why the
        // new version could not be moved.
        std::error_code ignored;
        fs::rename(previous, install_folder, ignored);
        return from_error_code(error, "Unable to move the new version into place");
    }
    return ok();
}

}  // namespace

// `archive` is a reference used after the task has started, so the caller must keep the string
// alive until the task ends.
Task<Result<fs::path>> install_update_archive(fs::path install_folder, const std::string& archive,
                                              std::string program_name) {
    const fs::path parent = install_folder.parent_path();
    // For /opt/app the names are /opt/.app.update-<uuid> and the same with .tar.gz. Staying in the
    // parent folder lets the swap be a plain rename, which cannot cross file systems.
    const std::string base = "." + install_folder.filename().string() + ".update-" + new_uuid_v4();
    RemovedOnExit staging(parent / base);
    RemovedOnExit packed(parent / (base + ".tar.gz"));
    auto prepared = co_await run_blocking([&] { return prepare_staging(staging.path(), packed.path(), archive); });
    CO_TRY(std::move(prepared));
    auto unpacked = co_await unpack(packed.path(), staging.path());
    CO_TRY(std::move(unpacked));
    // Checked before the swap, while the installed folder is still untouched. An archive that
    // wraps its contents in an extra top folder fails here.
    if (::access((staging.path() / program_name).c_str(), X_OK) != 0)
        co_return Error("The update archive does not contain the program " + program_name);

    const fs::path previous = parent / ("." + install_folder.filename().string() + ".previous-" + new_uuid_v4());
    auto swapped = co_await run_blocking([&] { return swap_in(staging.path(), install_folder, previous); });
    CO_TRY(std::move(swapped));
    // The staging path was renamed away and now belongs to the installed folder.
    staging.release();
    // The former version goes only once the new one is in place; the running
    // program keeps its own open files.
    const RemovedOnExit former(previous);
    co_return install_folder / program_name;
}

}  // namespace vantrel::desktop
