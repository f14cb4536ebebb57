#pragma once
// The program's own folder, where it finds the helpers installed beside it,
// pointed elsewhere for a test's lifetime.

#include <filesystem>

#include "base/executable_path.h"

namespace vantrel::testing {

class ScopedExecutableDirectory {
public:
    explicit ScopedExecutableDirectory(const std::filesystem::path& directory) {
        set_executable_directory_for_testing(directory);
    }
    ~ScopedExecutableDirectory() { set_executable_directory_for_testing(std::nullopt); }
    ScopedExecutableDirectory(const ScopedExecutableDirectory&) = delete;
    ScopedExecutableDirectory& operator=(const ScopedExecutableDirectory&) = delete;
};

}  // namespace vantrel::testing
