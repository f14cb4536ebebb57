#include "cli_media_fixtures.h"

#include <csignal>
#include <fstream>

#include <gtest/gtest.h>

#include "base/json.h"
#include "media/media_test_support.h"
#include "spawned_program.h"

namespace vantrel::testing {

std::filesystem::path make_clip(const std::filesystem::path& folder) {
    const auto clip = folder / "clip.mp4";
    media::testing::make_media({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                                "sine=duration=2", "-shortest", "-c:v", "libx264", "-c:a", "aac", clip.string()});
    return clip;
}

ScriptedFfmpeg::ScriptedFfmpeg(const std::filesystem::path& folder, const std::string& body, EncoderProbe probe)
    : script_(folder / "ffmpeg"), pids_(folder / "pids"), env_("VANTREL_FFMPEG", script_.string()) {
    // This check stands before the line that records the id, so an answered probe exits without
    // leaving an entry.
    const std::string probe_answer =
        probe == EncoderProbe::answered ? "if [ \"$2\" = -encoders ]; then echo ' V....D libx264'; exit 0; fi\n" : "";
    media::testing::write_script(script_, probe_answer + "echo $$ >> '" + pids_.string() + "'\n" + body);
}

std::vector<pid_t> ScriptedFfmpeg::pids() const {
    std::vector<pid_t> found;
    std::ifstream in(pids_);
    for (pid_t pid; in >> pid;) found.push_back(pid);
    return found;
}

bool ScriptedFfmpeg::all_gone() const {
    // Signal 0 delivers nothing and only asks whether the id exists; with no ids recorded the
    // answer is true.
    for (pid_t pid : pids())
        if (::kill(pid, 0) == 0) return false;
    return true;
}

std::string import_clip(const std::filesystem::path& clip) {
    const Finished imported = run_program({"tool", "import_video", R"({"path":")" + clip.string() + "\"}"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    auto project = parse_json(imported.out);
    EXPECT_TRUE(project.ok()) << imported.out;
    return project.ok() ? (*project)["id"].get<std::string>() : std::string();
}

}  // namespace vantrel::testing
