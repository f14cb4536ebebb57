#include "cli_media_fixtures.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/json.h"
#include "spawned_program.h"

namespace vantrel::testing {

std::filesystem::path make_clip(const std::filesystem::path& folder) {
    const auto clip = folder / "clip.mp4";
    const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=2 "
                                "-f lavfi -i sine=duration=2 -shortest -c:v libx264 -c:a aac '" +
                                clip.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return clip;
}

ScriptedFfmpeg::ScriptedFfmpeg(const std::filesystem::path& folder, const std::string& export_body)
    : script_(folder / "ffmpeg"), pids_(folder / "pids"), env_("VANTREL_FFMPEG", script_.string()) {
    write_text(script_, "#!/bin/sh\nif [ \"$2\" = -encoders ]; then echo ' V....D libx264'; exit 0; fi\n"
                        "echo $$ >> '" + pids_.string() + "'\n" + export_body + "\n");
    ::chmod(script_.c_str(), 0755);
}

std::vector<pid_t> ScriptedFfmpeg::pids() const {
    std::vector<pid_t> found;
    std::ifstream in(pids_);
    for (pid_t pid; in >> pid;) found.push_back(pid);
    return found;
}

std::string import_clip(const std::filesystem::path& clip) {
    const Finished imported = run_program({"tool", "import_video", R"({"path":")" + clip.string() + "\"}"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    auto project = parse_json(imported.out);
    EXPECT_TRUE(project.ok()) << imported.out;
    return project.ok() ? (*project)["id"].get<std::string>() : std::string();
}

}  // namespace vantrel::testing
