#pragma once
// Test fixtures' ground: a fresh temporary folder per test, and environment
// variables set for the test's lifetime and restored afterwards.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// Sets (or, with nullopt, unsets) a variable; the destructor restores it.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// A temporary folder as the data directory (VANTREL_HOME) and as HOME, with
// CADDREL_HOME and XDG_DATA_HOME unset: no test touches the real home.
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
};

std::string read_text(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, const std::string& text);

}  // namespace vantrel::testing
