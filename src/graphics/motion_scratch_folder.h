#pragma once
// A throw-away folder of one renderer run in "motion-previews" of the data
// directory, named by a fresh UUID: made with its missing parents, and
// removed with everything in it however the run ends, also when the call
// that owns it is abandoned.

#include <filesystem>

#include "base/result.h"

namespace vantrel::graphics {

class MotionScratchFolder {
public:
    // Fails with the system's error.
    static Result<MotionScratchFolder> create();

    MotionScratchFolder(MotionScratchFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    MotionScratchFolder& operator=(MotionScratchFolder&&) = delete;
    ~MotionScratchFolder();

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    explicit MotionScratchFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

}  // namespace vantrel::graphics
