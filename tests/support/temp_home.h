#pragma once
// Test fixtures' ground: a fresh temporary folder per test, and one that
// serves as the data directory and the home folder.

#include <filesystem>

#include "tests/support/scoped_env.h"

namespace vantrel::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A temporary folder as the data directory (VANTREL_HOME) and as HOME, with
// CADDREL_HOME, XDG_DATA_HOME and XDG_CACHE_HOME unset: no test touches the
// real home.
class TempHome {
public:
    TempHome();
    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path data_dir() const { return dir_.path() / "data"; }
    std::filesystem::path home() const { return dir_.path() / "home"; }

private:
    TempDir dir_;
    ScopedEnv vantrel_home_;
    ScopedEnv caddrel_home_;
    ScopedEnv home_;
    ScopedEnv xdg_;
    ScopedEnv xdg_cache_;
};

}  // namespace vantrel::testing
