/*
 * Switches the whole process to a folder and back again when the object dies; copying is deleted
 * so that one object does the return.
 */
#pragma once
// The process's working directory changed for a test's lifetime.

#include <filesystem>

namespace vantrel::testing {

class ScopedWorkingDirectory {
public:
    // The old folder is saved before the switch, since afterwards it is lost.
    explicit ScopedWorkingDirectory(const std::filesystem::path& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace vantrel::testing
