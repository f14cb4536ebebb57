#pragma once
// An export that outlasts a test's steps: a 20 s clip and, first on PATH,
// FFmpeg itself reading its input in real time when it exports.

#include <filesystem>

#include "tests/support/media_files.h"
#include "tests/support/scripted_ffmpeg.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

// The real FFmpeg on PATH (a failed test when there is none).
std::filesystem::path real_ffmpeg();

// A folder made for the test, with its parents.
std::filesystem::path created_folder(const std::filesystem::path& folder);

struct SlowExportSetup {
    TempHome home;
    TempDir media;
    std::filesystem::path clip = make_video_clip(media.path() / "clip.mp4", {.seconds = 20.0});
    ScriptedFfmpeg ffmpeg;

    SlowExportSetup();
};

}  // namespace vantrel::testing
