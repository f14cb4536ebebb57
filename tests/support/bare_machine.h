#pragma once
// A machine with nothing installed, for tests that search for programs: a
// temporary home and data directory, a PATH of one empty folder, no helper
// beside the executable, and no variable that names a program.

#include <filesystem>
#include <string>

#include "tests/support/executable_directory.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

class BareMachine {
public:
    BareMachine();
    const std::filesystem::path& root() const { return home_.root(); }
    std::filesystem::path data_dir() const { return home_.data_dir(); }
    std::filesystem::path home() const { return home_.home(); }
    // The one folder on PATH.
    std::filesystem::path bin() const { return home_.root() / "bin"; }
    // The data directory's folder of installed agent adapters.
    std::filesystem::path adapters() const { return data_dir() / "agents" / "node_modules" / ".bin"; }

    // Replaces the data directory's settings.json with `text`.
    void write_settings(const std::string& text) const;
    // An executable script at `path` (folders made as needed) running `body`.
    std::filesystem::path install(const std::filesystem::path& path, const std::string& body = "exit 0") const;

private:
    TempHome home_;
    ScopedEnv path_;
    ScopedEnv node_override_;
    ScopedEnv codex_path_;
    ScopedExecutableDirectory beside_executable_;
};

}  // namespace vantrel::testing
