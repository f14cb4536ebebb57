#pragma once
// Shared ground of the media tests: fake helper programs as shell scripts,
// real media made with FFmpeg's lavfi sources, and child-process checks.

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/process.h"
#include "base/runtime.h"
#include "support/temp_home.h"

namespace vantrel::media::testing {
namespace fs = std::filesystem;
using vantrel::testing::ScopedEnv;
using vantrel::testing::TempDir;
using vantrel::testing::TempHome;
using vantrel::testing::read_text;
using vantrel::testing::write_text;

// An executable shell script at `path`.
inline fs::path write_script(const fs::path& path, const std::string& body) {
    write_text(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// True when `pid` has ended and been reaped (no zombie left either).
inline bool reaped_and_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Runs real FFmpeg to make a test file; fails the test when it fails.
inline void make_media(const std::vector<std::string>& args) {
    ProcessSpec spec{.program = "ffmpeg", .args = {"-v", "error", "-y"}};
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    auto output = MUST(block_on(run_process(spec)));
    ASSERT_TRUE(output.status.success()) << output.stderr_bytes;
}

}  // namespace vantrel::media::testing
