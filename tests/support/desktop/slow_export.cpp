/*
 * Builds the shell body that stands in for ffmpeg: it hands its arguments to the real program,
 * adding -re when they contain -progress. The real path is looked up while the constructor's
 * arguments are evaluated, before the scripted ffmpeg exists.
 */
#include "tests/support/desktop/slow_export.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "media/helper_programs.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

std::string real_time_export_body(const fs::path& ffmpeg) {
    const std::string real = "'" + ffmpeg.string() + "'";
    // -re is an input option, so it has to come before the caller's arguments to affect the first
    // input; exec leaves FFmpeg's own exit status and signals visible to the caller.
    return "case \"$*\" in *-progress*) exec " + real + " -re \"$@\";; *) exec " + real + " \"$@\";; esac";
}

}  // namespace

fs::path real_ffmpeg() {
    const std::optional<fs::path> found = media::find_executable("ffmpeg");
    if (!found) ADD_FAILURE() << "no ffmpeg on PATH";
    return found.value_or("ffmpeg");
}

fs::path created_folder(const fs::path& folder) {
    fs::create_directories(folder);
    return folder;
}

SlowExportSetup::SlowExportSetup()
    : ffmpeg(created_folder(media.path() / "tools"), real_time_export_body(real_ffmpeg())) {}

}  // namespace vantrel::testing
