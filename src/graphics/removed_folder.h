#pragma once
// A folder made for one run, removed with everything in it when its owner
// goes (also when the call that owns it is abandoned), unless kept.

#include <filesystem>

#include "base/result.h"

namespace vantrel::graphics {

class RemovedFolder {
public:
    // Creates `path` with its missing parents (mode 0777 before the umask);
    // fails with the system's error.
    static Result<RemovedFolder> create(std::filesystem::path path);

    RemovedFolder(RemovedFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    RemovedFolder& operator=(RemovedFolder&&) = delete;
    ~RemovedFolder();

    const std::filesystem::path& path() const noexcept { return path_; }
    // The folder outlives this object.
    void keep() noexcept { path_.clear(); }

private:
    explicit RemovedFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

}  // namespace vantrel::graphics
