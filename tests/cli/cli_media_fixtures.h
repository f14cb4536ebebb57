#pragma once
// Media and FFmpeg stand-ins shared by the tests that run the built program:
// a short real clip, a scripted FFmpeg, and a project imported from a clip.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/temp_home.h"

namespace vantrel::testing {

// A two-second 160×120 clip with picture and sound, made with FFmpeg's lavfi
// sources.
std::filesystem::path make_clip(const std::filesystem::path& folder);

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

// The id of a new project made by the legacy `tool import_video`.
std::string import_clip(const std::filesystem::path& clip);

}  // namespace vantrel::testing
