// Frames of a 5 s, 1920 × 1080 custom scene (20 elements, a picture,
// keyframes) through the motion renderer with all its workers against one
// worker: frames per second of each, their ratio, and the peak memory of the
// all-workers run (the renderer writes frames as made, so it should not grow
// with the frame count).

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/files.h"
#include "base/json.h"
#include "base/process.h"
#include "base/runtime.h"
#include "media/motion_renderer.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace {

namespace fs = std::filesystem;
using namespace vantrel;
using Clock = std::chrono::steady_clock;

// Builds one scene request, renders it twice in a node child process and compares the wall times.
// The picture and request are made once; render_frames then copies the request for each run and
// adds its own output folder, so the runs differ only in folder and worker setting. Every child
// goes through run, which ends the program on a failure, so the printed figures come from renders
// that exited successfully.
constexpr double kSeconds = 5.0;
constexpr unsigned kFps = 30;

CapturedOutput run(ProcessSpec spec) {
    // Copied first because spec is moved into run_process and the failure message still needs the
    // name.
    const std::string program = spec.program.string();
    CapturedOutput output = MUST(block_on(run_process(std::move(spec))));
    if (!output.status.success()) {
        std::fprintf(stderr, "%s failed: %s\n", program.c_str(), output.stderr_bytes.c_str());
        std::exit(1);
    }
    return output;
}

// Returns the picture inline as a data URL. Its 1200x675 size is repeated in main's imageSources,
// so the two must change together.
std::string picture_url(const fs::path& folder) {
    const fs::path file = folder / "picture.png";
    run({.program = "ffmpeg",
         .args = {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1200x675", "-frames:v", "1", file.string()}});
    return "data:image/png;base64," + base64_encode(MUST(read_file_bytes(file)));
}

// 19 shapes and texts that move, fade and count, and the picture.
Json scene() {
    Json elements = Json::array();
    for (unsigned i = 0; i < 19; ++i) {
        // A grid of five columns: element 7 falls in column 2, row 1, at x = 800, y = 320.
        const double x = 80.0 + (i % 5) * 360.0;
        const double y = 80.0 + (i / 5) * 240.0;
        Json element = {{"id", "e" + std::to_string(i)}, {"x", x}, {"y", y}, {"width", 300.0}, {"height", 180.0}};
        switch (i % 4) {
            case 0: element["type"] = "rect"; element["fill"] = "gradient:warm"; element["radius"] = 24.0; break;
            case 1: element["type"] = "text"; element["text"] = "动画帧 " + std::to_string(i); break;
            case 2: element["type"] = "number"; element["value"] = 0.0; element["suffix"] = "%"; break;
            default: element["type"] = "ellipse"; element["fill"] = "#6ae6c7"; break;
        }
        element["keyframes"] = Json::array(
            {{{"time", 1.0}, {"easing", "ease-out"}, {"values", {{"x", x + 40.0}, {"opacity", 0.6}, {"value", 80.0}}}},
             {{"time", 4.0}, {"easing", "spring"}, {"values", {{"rotation", 20.0}, {"scale", 1.2}}}}});
        elements.push_back(element);
    }
    // The assetId must match the key under imageSources in main. The keyframe at 5.0 s coincides
    // with the scene's end only while kSeconds is 5.
    elements.push_back({{"id", "picture"}, {"type", "image"}, {"assetId", "picture"}, {"x", 1380.0}, {"y", 780.0},
                        {"width", 480.0}, {"height", 270.0}, {"fit", "cover"},
                        {"keyframes", Json::array({{{"time", 5.0}, {"values", {{"scale", 1.3}}}}})}});
    Json stops = Json::array({{{"offset", 0.0}, {"color", "#ff795f"}}, {{"offset", 1.0}, {"color", "#ffbd61"}}});
    return {{"name", "benchmark"}, {"background", "#101820"},
            {"gradients", Json::array({{{"id", "warm"}, {"stops", stops}}})}, {"elements", elements}};
}

// A null workers adds no variable and leaves the count to the renderer. The folder is emptied
// before the request is written into it, so that order must stay.
double render_frames(const fs::path& script, const fs::path& folder, const Json& request, const char* workers) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    Json written = request;
    written["outputDir"] = folder.string();
    testing::write_text(folder / "render-request.json", to_compact_json(written));
    ProcessSpec spec{.program = "node", .args = {script.string(), (folder / "render-request.json").string()}};
    if (workers) spec.environment.push_back({"VANTREL_MOTION_WORKERS", workers});
    // The clock starts once the request is on disk, so it covers the whole node process, startup
    // included.
    const auto start = Clock::now();
    run(std::move(spec));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    const fs::path script = MUST(media::find_motion_renderer());
    const testing::TempDir dir;
    const Json request = {{"mode", "frames"}, {"templateId", "custom-scene"},
                          {"params", {{"text", "benchmark"}, {"scene", scene()}}},
                          {"width", 1920u}, {"height", 1080u}, {"fps", kFps}, {"duration", kSeconds},
                          {"imageUrl", nullptr},
                          {"imageSources", {{"picture", {{"url", picture_url(dir.path())}, {"width", 1200u},
                                                         {"height", 675u}}}}}};
    const double frames = kSeconds * kFps;

    const double all = render_frames(script, dir.path() / "all", request, nullptr);
    // For RUSAGE_CHILDREN, ru_maxrss is the largest among the children waited for so far, not a
    // sum, so reading it after the one-worker run would let that run raise it. Linux reports KiB.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const double one = render_frames(script, dir.path() / "one", request, "1");

    std::printf("motion frames, 1920x1080, %.0f frames\n", frames);
    std::printf("  all workers: %.2f s, %.1f frames/s, peak memory %.0f MiB\n", all, frames / all,
                usage.ru_maxrss / 1024.0);
    std::printf("  one worker:  %.2f s, %.1f frames/s\n", one, frames / one);
    // The frame count cancels out: 10 s with all workers against 40 s with one prints 4.00.
    std::printf("  ratio (all / one): %.2f\n", one / all);
    return 0;
}
