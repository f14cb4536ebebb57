#pragma once
// A file or folder that exists only while an operation runs: removed with
// everything in it when the guard ends, however the operation ends, unless
// it was kept. Failures of the removal are ignored.

#include <filesystem>
#include <system_error>
#include <utility>

#include "base/files.h"
#include "base/result.h"

namespace vantrel {

class TempPathGuard {
public:
    explicit TempPathGuard(std::filesystem::path path) : path_(std::move(path)) {}
    ~TempPathGuard() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempPathGuard(TempPathGuard&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    TempPathGuard(const TempPathGuard&) = delete;
    TempPathGuard& operator=(const TempPathGuard&) = delete;
    TempPathGuard& operator=(TempPathGuard&&) = delete;

    // Creates the folder `path` with its missing parents, guarded; the
    // system's error when it cannot be made.
    static Result<TempPathGuard> create_folder(std::filesystem::path path) {
        TRY(create_folder_with_parents(path));
        return TempPathGuard(std::move(path));
    }

    const std::filesystem::path& path() const noexcept { return path_; }
    // The path stays where it is.
    void keep() noexcept { path_.clear(); }

private:
    std::filesystem::path path_;
};

}  // namespace vantrel
