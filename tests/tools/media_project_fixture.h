#pragma once
// Ground of the media tool tests: files made with FFmpeg's lavfi sources, a
// single-source project that shows one of them whole, tool calls, and the
// FFmpeg children of this process.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/process.h"
#include "base/runtime.h"
#include "media/media_test_support.h"
#include "store/asset_edits.h"
#include "store/data_directory.h"
#include "store/project_creation.h"
#include "store/project_lookup.h"
#include "store/single_source.h"
#include "store/timeline_edits.h"
#include "support/temp_home.h"
#include "tools/dispatch_tool.h"

namespace vantrel::tools::testing {
namespace fs = std::filesystem;
using media::testing::make_media;
using media::testing::reaped_and_gone;
using vantrel::testing::TempHome;

inline Result<Json> call_tool(const std::string& name, Json arguments) {
    return block_on(dispatch_tool(std::move(arguments), name, std::nullopt));
}

// 320×240 test picture at 25 fps with `audio` (an aevalsrc expression) as
// PCM sound, `seconds` long.
inline fs::path make_video(const fs::path& path, double seconds, const std::string& audio,
                           const std::vector<std::string>& extra = {}) {
    const std::string d = std::to_string(seconds);
    std::vector<std::string> args{"-f",      "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=" + d,
                                  "-f",      "lavfi", "-i", "aevalsrc='" + audio + "':s=48000:d=" + d,
                                  "-c:v",    "mpeg4", "-c:a", "pcm_s16le"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(path.string());
    make_media(args);
    return path;
}

inline constexpr const char* kTone = "0.5*sin(2*PI*440*t)";

// A video asset record as an import makes it.
inline Json video_asset(const fs::path& path, double duration, bool has_audio = true) {
    return Json{{"id", "a1"},       {"kind", "video"}, {"path", path.string()}, {"name", path.stem().string()},
                {"duration", duration}, {"width", 320u}, {"height", 240u},      {"fps", 25.0},
                {"hasAudio", has_audio}, {"size", 1000u}};
}

// A project at revision 3 whose timeline shows `asset` whole on "v1".
inline std::string single_source_project(const Json& asset) {
    const std::string id = MUST(store::create_project("Media"))["id"].get<std::string>();
    const Json imported = MUST(store::add_imported_assets(id, 1, {asset}, true));
    Json timeline = imported["timeline"];
    const Json segment = {{"id", "s1"}, {"label", "all"}, {"start", 0u}, {"end", asset["duration"]}, {"enabled", true}};
    timeline["clips"] = store::clips_from_segments(Json::array({segment}), asset["id"].get<std::string>());
    MUST(store::set_timeline(id, 2, "创建时间轴", timeline));
    return id;
}

// Children of this process whose command line holds `needle`.
inline std::vector<pid_t> children_mentioning(const std::string& needle) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm, state;
        pid_t parent = 0;
        if (!(stat >> pid >> comm >> state >> parent) || parent != ::getpid()) continue;
        std::ifstream cmdline_file(entry.path() / "cmdline");
        const std::string cmdline((std::istreambuf_iterator<char>(cmdline_file)), std::istreambuf_iterator<char>());
        if (cmdline.find(needle) != std::string::npos) found.push_back(std::stoi(name));
    }
    return found;
}

// Polls `done` every 50 ms for up to `limit`.
template <typename Done>
bool eventually(Done done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// A named pipe nobody writes to: FFmpeg blocks opening it until killed.
inline fs::path make_stalling_input(const fs::path& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

}  // namespace vantrel::tools::testing
