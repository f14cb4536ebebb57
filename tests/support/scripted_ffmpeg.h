#pragma once
// An FFmpeg stand-in that records each process it becomes, for tests that
// check which children a run leaves behind.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/scoped_env.h"

namespace vantrel::testing {

// Whether the fake answers the encoder probe as the real FFmpeg would, or
// runs its body for that call too.
enum class EncoderProbe { answered, like_any_call };

// An FFmpeg (set through VANTREL_FFMPEG) that records its process id and then
// runs `body`; by default it first lists an H.264 encoder like the real one.
class ScriptedFfmpeg {
public:
    ScriptedFfmpeg(const std::filesystem::path& folder, const std::string& body,
                   EncoderProbe probe = EncoderProbe::answered);
    std::vector<pid_t> pids() const;
    // Every recorded process has ended.
    bool all_gone() const;

private:
    std::filesystem::path script_;
    std::filesystem::path pids_;
    ScopedEnv env_;
};

}  // namespace vantrel::testing
