#pragma once
// Ground of the export and animation tests: a stand-in for the animation
// renderer script run by the real Node.js, job polling, and ffprobe.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/executable_path.h"
#include "base/files.h"
#include "base/process.h"
#include "base/runtime.h"
#include "media/export_fixture.h"
#include "media/local_jobs.h"
#include "media/media_test_support.h"

namespace vantrel::media::testing {

// Speaks the renderer's contract: reads the request named by its second
// argument, draws `frames` test pictures of `size` at `fps` with FFmpeg into
// `framesPath`, reports progress, and writes `manifest`. `fail`, `dropFrame`
// and `sleepMs` make it misbehave; every run appends a line to runs.log.
inline constexpr const char* kFakeRenderer = R"js(
import { readFileSync, writeFileSync, appendFileSync, unlinkSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
const request = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const folder = request.framesPath;
appendFileSync(join(folder, 'runs.log'), 'run\n');
if (request.sleepMs) Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, request.sleepMs);
if (request.fail) { console.error('renderer broke'); process.exit(3); }
const made = spawnSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i',
  `testsrc=s=${request.size}:r=${request.fps}`, '-frames:v', String(request.frames), '-start_number', '0',
  join(folder, 'frame-%06d.png')], { stdio: ['ignore', 'ignore', 'inherit'] });
if (made.status !== 0) process.exit(4);
if (request.dropFrame !== undefined)
  unlinkSync(join(folder, `frame-${String(request.dropFrame).padStart(6, '0')}.png`));
console.log(`out_time_us=${Math.round(request.frames / request.fps * 1e6)}`);
writeFileSync(join(folder, 'manifest.json'), JSON.stringify(request.manifest));
)js";

// Installs the stand-in where an installed program finds its renderer, for
// the lifetime of the object.
class FakeMotionRenderer {
public:
    FakeMotionRenderer() {
        const fs::path script = dir_.path() / "bin" / "motion" / "render.mjs";
        fs::create_directories(script.parent_path());
        write_text(script, kFakeRenderer);
        set_executable_directory_for_testing(dir_.path());
    }
    ~FakeMotionRenderer() { set_executable_directory_for_testing(std::nullopt); }

private:
    TempDir dir_;
};

// Prepares an animation's frames folder as the motion-graphics side leaves
// it: the renderer's request, asking for `frames` pictures.
inline void write_render_request(const fs::path& folder, unsigned frames, const Json& manifest,
                                 Json extra = Json::object()) {
    fs::create_directories(folder);
    Json request = {{"framesPath", folder.string()}, {"frames", frames}, {"size", "64x48"}, {"fps", 30u},
                    {"manifest", manifest}};
    for (auto& [key, value] : extra.items()) request[key] = value;
    write_text(folder / "render-request.json", to_compact_json(request));
}

inline std::size_t renderer_runs(const fs::path& folder) {
    if (!fs::exists(folder / "runs.log")) return 0;
    const std::string log = read_text(folder / "runs.log");
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
}

// The job's record once it has left "running" (the test fails after 120 s).
inline Json wait_for_job_end(const std::string& job_id) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        const Json job = MUST(read_json_file(MUST(job_file_path(job_id))));
        if (job.value("status", "") != "running") return job;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "job still running: " << to_pretty_json(job);
            return job;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}


inline Json ffprobe_json(const fs::path& file) {
    ProcessSpec spec{.program = "ffprobe",
                     .args = {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", file.string()}};
    auto output = MUST(block_on(run_process(spec)));
    EXPECT_TRUE(output.status.success()) << output.stderr_bytes;
    return MUST(parse_json(output.stdout_bytes));
}

inline double probed_duration(const fs::path& file) {
    return std::stod(ffprobe_json(file)["format"]["duration"].get<std::string>());
}

// Draws each caption as a small picture and lists it, as the captions
// library does, so that caption folders are really used.
inline Result<std::optional<fs::path>> draw_test_captions(const Json& timeline, const fs::path& folder) {
    const Json* captions = json_member(timeline, "captions");
    if (!captions || !captions->is_array() || captions->empty()) return std::optional<fs::path>();
    fs::create_directories(folder);
    std::string list = "ffconcat version 1.0\n";
    for (std::size_t i = 0; i < captions->size(); ++i) {
        const fs::path picture = folder / ("caption-" + std::to_string(i) + ".png");
        make_media({"-f", "lavfi", "-i", "color=c=white@0.5:s=64x16,format=rgba", "-frames:v", "1", picture.string()});
        const double length = (*captions)[i]["end"].get<double>() - (*captions)[i]["start"].get<double>();
        list += "file '" + picture.string() + "'\nduration " + std::to_string(length) + "\n";
    }
    write_text(folder / "captions.ffconcat", list);
    return std::optional<fs::path>(folder / "captions.ffconcat");
}

// The document with two clips of real media made in `folder` on a 160 × 120
// canvas: `video_seconds` of picture and sound, then 2 s of a still picture,
// and one caption from 1 s to 4 s.
inline Json with_two_clips(Json document, const fs::path& folder, double video_seconds) {
    const fs::path video = folder / "clip.mp4";
    const fs::path still = folder / "still.png";
    const std::string length = std::to_string(video_seconds);
    make_media({"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=" + length, "-f", "lavfi", "-i",
                "sine=frequency=440:d=" + length, "-c:v", "libx264", "-c:a", "aac", "-shortest", video.string()});
    make_media({"-f", "lavfi", "-i", "testsrc=s=160x120", "-frames:v", "1", still.string()});
    Json video_asset = export_fixture::video_asset("video", video_seconds);
    video_asset["path"] = video.string();
    document["assets"] = Json::array({video_asset, export_fixture::image_asset("still", still.string())});
    Json& timeline = document["timeline"];
    timeline["width"] = 160u;
    timeline["height"] = 120u;
    timeline["fps"] = 25u;
    timeline["clips"] = Json::array({export_fixture::clip("c1", "video", "v1", 0.0, 0.0, video_seconds),
                                     export_fixture::clip("c2", "still", "v1", video_seconds, 0.0, 2.0)});
    timeline["captions"] = Json::array({Json{{"id", "t1"}, {"start", 1.0}, {"end", 4.0}, {"text", "你好"}}});
    return document;
}

}  // namespace vantrel::media::testing
