/*
 * Writes a shell script that poses as FFmpeg and points VANTREL_FFMPEG at it for the object's
 * life. Each run appends its process id to a file, which pids() reads back and all_gone() tests
 * against the running system.
 */
#include "tests/support/scripted_ffmpeg.h"

#include <csignal>
#include <fstream>

#include "tests/support/shell_script.h"

namespace vantrel::testing {

ScriptedFfmpeg::ScriptedFfmpeg(const std::filesystem::path& folder, const std::string& body, EncoderProbe probe)
    : script_(folder / "ffmpeg"), pids_(folder / "pids"), env_("VANTREL_FFMPEG", script_.string()) {
    // A probe such as "ffmpeg -hide_banner -encoders" exits here, before its pid is recorded, so
    // only real runs are listed.
    const std::string probe_answer =
        probe == EncoderProbe::answered ? "if [ \"$2\" = -encoders ]; then echo ' V....D libx264'; exit 0; fi\n" : "";
    write_script(script_, probe_answer + "echo $$ >> '" + pids_.string() + "'\n" + body);
}

std::vector<pid_t> ScriptedFfmpeg::pids() const {
    std::vector<pid_t> found;
    std::ifstream in(pids_);
    for (pid_t pid; in >> pid;) found.push_back(pid);
    return found;
}

bool ScriptedFfmpeg::all_gone() const {
    // Signal 0 only tests for existence. A child that has exited but was not yet reaped still
    // exists, and an empty list gives true.
    for (pid_t pid : pids())
        if (::kill(pid, 0) == 0) return false;
    return true;
}

}  // namespace vantrel::testing
