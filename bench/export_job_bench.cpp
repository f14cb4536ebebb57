// Two ratios, each from one run: exporting a 20 s 1280 × 720 clip whole
// through the export job against a plain FFmpeg transcode of the same clip
// with the export's output settings (the cost of the export graph), and a
// 60 s two-clip timeline through the job against running the job's own
// FFmpeg arguments directly (the job's overhead: records, progress saves,
// cancel watch, final move).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/process.h"
#include "base/runtime.h"
#include "cli/register_services.h"
#include "media/export_command.h"
#include "media/export_job.h"
#include "media/local_jobs.h"
#include "media/media_tool.h"
#include "store/data_directory.h"
#include "store/project_document.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using namespace vantrel;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;

void run_ffmpeg(std::vector<std::string> args) {
    auto output = MUST(block_on(run_process(ProcessSpec{.program = "ffmpeg", .args = std::move(args)})));
    if (!output.status.success()) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", output.stderr_bytes.c_str());
        std::exit(1);
    }
}

Json video_of(const fs::path& file, double seconds, unsigned width, unsigned height) {
    Json asset = testing::video_asset("video", seconds);
    asset["path"] = file.string();
    asset["width"] = width;
    asset["height"] = height;
    return asset;
}

// 40 s of picture and sound, then 20 s of a still picture, on 640 × 360.
Json write_two_clip_project(const testing::TempHome& home) {
    Json document = testing::current_project_document();
    const fs::path folder = testing::write_project(home, document);
    const fs::path video = folder / "clip.mp4";
    const fs::path still = folder / "still.png";
    run_ffmpeg({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=40", "-f", "lavfi", "-i",
                "sine=frequency=440:d=40", "-c:v", "libx264", "-c:a", "aac", "-shortest", video.string()});
    run_ffmpeg({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=640x360", "-frames:v", "1", still.string()});

    Json still_asset = testing::video_asset("still");
    still_asset["kind"] = "image";
    still_asset["path"] = still.string();
    still_asset["hasAudio"] = false;
    document["assets"] = Json::array({video_of(video, 40.0, 640, 360), still_asset});
    document["timeline"]["width"] = 640u;
    document["timeline"]["height"] = 360u;
    document["timeline"]["clips"] =
        Json::array({testing::clip("c1", "video", "v1", 0.0, 0.0, 40.0),
                     testing::clip("c2", "still", "v1", 40.0, 0.0, 20.0)});
    testing::write_project(home, document);
    return document;
}

// One 20 s 1280 × 720 clip with sound, the whole timeline.
fs::path write_one_clip_project(const testing::TempHome& home) {
    Json document = testing::current_project_document();
    const fs::path folder = testing::write_project(home, document);
    const fs::path video = folder / "clip720.mp4";
    run_ffmpeg({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=20", "-f", "lavfi", "-i",
                "sine=frequency=440:d=20", "-c:v", "libx264", "-c:a", "aac", "-shortest", video.string()});
    document["assets"] = Json::array({video_of(video, 20.0, 1280, 720)});
    document["timeline"]["width"] = 1280u;
    document["timeline"]["height"] = 720u;
    document["timeline"]["clips"] = Json::array({testing::clip("c1", "video", "v1", 0.0, 0.0, 20.0)});
    testing::write_project(home, document);
    return video;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double export_through_job(const fs::path& output) {
    std::error_code ignored;
    fs::remove(output, ignored);
    const auto start = Clock::now();
    const Json job = MUST(block_on(media::start_export(testing::kProjectId, output.string(),
                                                       std::nullopt, false)));
    const fs::path record = MUST(media::job_file_path(job["id"].get<std::string>()));
    for (;;) {
        const Json current = MUST(read_json_file(record));
        if (current["status"] != "running") {
            if (current["status"] != "done") {
                std::fprintf(stderr, "export failed: %s\n", to_pretty_json(current).c_str());
                std::exit(1);
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return seconds_since(start);
}

double export_directly(const Json& document, const std::string& encoder, const fs::path& output) {
    const auto start = Clock::now();
    run_ffmpeg(MUST(media::build_export_command(document, encoder, output.string(), std::nullopt)));
    return seconds_since(start);
}

// What a user would type to transcode the clip with the export's settings.
double transcode_plainly(const fs::path& source, const std::string& encoder, const fs::path& output) {
    const auto start = Clock::now();
    run_ffmpeg({"-v", "error", "-y", "-i", source.string(), "-vf", "scale=1280:720", "-c:v", encoder, "-b:v", "6M",
                "-pix_fmt", "yuv420p", "-r", "30", "-c:a", "aac", "-ar", "48000", "-movflags", "+faststart",
                output.string()});
    return seconds_since(start);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Medians of `measured` and `baseline`, run in turns so that both see the
// same load.
std::pair<double, double> alternate(const std::function<double()>& measured, const std::function<double()>& baseline) {
    std::vector<double> measured_times, baseline_times;
    for (int round = 0; round < kRounds; ++round) {
        baseline_times.push_back(baseline());
        measured_times.push_back(measured());
    }
    return {median(measured_times), median(baseline_times)};
}

}  // namespace

int main() {
    cli::register_services();
    const std::string encoder = MUST(block_on(media::probe_h264_encoder()));
    {
        const testing::TempHome home;
        MUST(store::ensure_data_directory());
        const fs::path source = write_one_clip_project(home);
        const fs::path out_dir = home.root() / "out";
        fs::create_directories(out_dir);
        const auto [job, plain] = alternate([&] { return export_through_job(out_dir / "job.mp4"); },
                                            [&] { return transcode_plainly(source, encoder, out_dir / "plain.mp4"); });
        std::printf("20 s 1280x720 clip, median of %d: export %.3f s, plain transcode %.3f s, export / plain %.3f\n",
                    kRounds, job, plain, job / plain);
    }
    {
        const testing::TempHome home;
        MUST(store::ensure_data_directory());
        const Json document = write_two_clip_project(home);
        const fs::path out_dir = home.root() / "out";
        fs::create_directories(out_dir);
        const auto [job, direct] =
            alternate([&] { return export_through_job(out_dir / "job.mp4"); },
                      [&] { return export_directly(document, encoder, out_dir / "direct.mp4"); });
        std::printf("60 s two-clip export, median of %d: job %.3f s, direct FFmpeg %.3f s, job / direct %.3f\n",
                    kRounds, job, direct, job / direct);
    }
    return 0;
}
