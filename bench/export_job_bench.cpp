// Exports timed against a plain FFmpeg transcode, in alternating pairs so
// that both sides of a pair see the same load; medians of each side and of
// the pairs' ratios, with the load average before and after:
// - a 20 s 1280 × 720 clip through `vantrel tool start_export` (the whole
//   command: start, the job, the wait) against the plain transcode, with the
//   command's own share: from its start to FFmpeg's start, and from FFmpeg's
//   exit to the command's return (FFmpeg runs through a wrapper that notes
//   both times);
// - the export's own FFmpeg arguments run directly against the plain
//   transcode (the cost of the graph);
// - the same export through the job in this process (without the
//   program's start) against the plain transcode;
// - that clip with a picture over it and captions, through the command and
//   through the job in this process, against the plain transcode;
// - a 60 s two-clip timeline through the job in this process against its
//   FFmpeg arguments run directly (the job's overhead).
// The program is found beside this benchmark's build folder, or given as the
// first argument.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "base/env.h"
#include "base/executable_path.h"
#include "base/files.h"
#include "base/process.h"
#include "base/runtime.h"
#include "cli/register_services.h"
#include "media/export_command.h"
#include "media/export_job.h"
#include "media/helper_programs.h"
#include "media/local_jobs.h"
#include "media/media_tool.h"
#include "store/data_directory.h"
#include "store/project_document.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using namespace vantrel;
using Clock = std::chrono::steady_clock;

// Rounds per comparison. An odd number gives each median a true middle value.
constexpr int kRounds = 3;

// Runs FFmpeg to its end and stops the benchmark on a non-zero exit status, so a failed run never
// enters the figures. The program is given by name, which is how the timing wrapper placed first
// on PATH can take its place.
void run_ffmpeg(std::vector<std::string> args) {
    auto output = MUST(block_on(run_process(ProcessSpec{.program = "ffmpeg", .args = std::move(args)})));
    if (!output.status.success()) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", output.stderr_bytes.c_str());
        std::exit(1);
    }
}

// The asset id is "video", the id the clips of both projects refer to. Length and size are passed
// in, not probed, so they must agree with the file that was generated.
Json video_of(const fs::path& file, double seconds, unsigned width, unsigned height) {
    Json asset = testing::video_asset("video", seconds);
    asset["path"] = file.string();
    asset["width"] = width;
    asset["height"] = height;
    return asset;
}

// 40 s of picture and sound, then 20 s of a still picture, on 640 × 360.
Json write_two_clip_project(const testing::TempHome& home) {
    // The project is written twice: first to get the folder the media files go into, then again at
    // the end with the assets and clips that point to them.
    Json document = testing::current_project_document();
    const fs::path folder = testing::write_project(home, document);
    const fs::path video = folder / "clip.mp4";
    const fs::path still = folder / "still.png";
    run_ffmpeg({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=40", "-f", "lavfi", "-i",
                "sine=frequency=440:d=40", "-c:v", "libx264", "-c:a", "aac", "-shortest", video.string()});
    run_ffmpeg({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=640x360", "-frames:v", "1", still.string()});

    // Starts from a video entry and turns it into a still by replacing kind and path; the sound
    // flag is cleared because a PNG has no audio stream.
    Json still_asset = testing::video_asset("still");
    still_asset["kind"] = "image";
    still_asset["path"] = still.string();
    still_asset["hasAudio"] = false;
    document["assets"] = Json::array({video_of(video, 40.0, 640, 360), still_asset});
    document["timeline"]["width"] = 640u;
    document["timeline"]["height"] = 360u;
    // The arguments after the track are position, in and out: the first clip covers 0 to 40 s and
    // the second starts at 40 and lasts 20, which makes 60 s without a gap.
    document["timeline"]["clips"] =
        Json::array({testing::clip("c1", "video", "v1", 0.0, 0.0, 40.0),
                     testing::clip("c2", "still", "v1", 40.0, 0.0, 20.0)});
    // The job finds the project on disk by its id, while the direct run gets the returned
    // document. Both must hold the same timeline for the ratio to mean anything.
    testing::write_project(home, document);
    return document;
}

// A picture over most of the clip, in a corner, and a caption every 2 s.
void add_picture_and_captions(const testing::TempHome& home, Json& document) {
    // Changes the caller's document and also saves it over the stored project, so exports started
    // by project id after this call include the picture and the captions.
    const fs::path picture = home.root() / "picture.png";
    run_ffmpeg({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=640x360", "-frames:v", "1", picture.string()});
    Json still = testing::image_asset("picture", picture.string());
    still["width"] = 640u;
    still["height"] = 360u;
    document["assets"].push_back(still);
    document["timeline"]["tracks"].push_back(testing::track("v2", "video"));
    // Placed at 2 s and 16 s long, so it shows from 2 to 18 s of the 20 s clip, on a second video
    // track of its own.
    Json over = testing::clip("c2", "picture", "v2", 2.0, 0.0, 16.0);
    over["scale"] = 0.35;
    over["x"] = 0.6;
    over["y"] = 0.05;
    document["timeline"]["clips"].push_back(over);
    Json captions = Json::array();
    // Caption 0 runs from 0 to 1.8 s and caption 9 from 18 to 19.8 s: a gap of 0.2 s after each,
    // and the last one ends within the clip.
    for (int i = 0; i < 10; ++i)
        captions.push_back(Json{{"id", "t" + std::to_string(i)},
                                {"start", 2.0 * i},
                                {"end", 2.0 * i + 1.8},
                                {"text", "第 " + std::to_string(i + 1) + " 句字幕在画面下方"}});
    document["timeline"]["captions"] = captions;
    testing::write_project(home, document);
}

// One 20 s 1280 × 720 clip with sound, the whole timeline.
fs::path write_one_clip_project(const testing::TempHome& home) {
    // Written once for the folder and once more with the finished timeline. The path of the
    // generated video is returned so that the plain transcode reads the same source as the export.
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

// Times an export from the call that starts the job until its record says it is done. The previous
// round's output is removed before the clock starts.
double export_through_job(const fs::path& output) {
    std::error_code ignored;
    fs::remove(output, ignored);
    const auto start = Clock::now();
    const Json job = MUST(block_on(media::start_export(testing::kProjectId, output.string(),
                                                       std::nullopt, false)));
    const fs::path record = MUST(media::job_file_path(job["id"].get<std::string>()));
    // `start_export` hands back a job that may still be running, so its record is polled. Any
    // status other than "running" ends the wait, and only "done" counts as success. The 10 ms
    // pause limits the precision: the end can be noticed about that much late.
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

// Runs the export's arguments without a job, a record or polling. Building the arguments is inside
// the timed part.
double export_directly(const Json& document, const std::string& encoder, const fs::path& output) {
    const auto start = Clock::now();
    run_ffmpeg(MUST(media::build_export_command(document, encoder, output.string(), std::nullopt)));
    return seconds_since(start);
}

// What a user would type to transcode the clip with the export's settings.
double transcode_plainly(const fs::path& source, const std::string& encoder, const fs::path& output) {
    // The source is already 1280 × 720, so the scale filter keeps its size. Using `-vf` and not
    // `-filter_complex` also matters: the timing wrapper passes this command on without noting it.
    // `-y` lets every round overwrite the same file.
    const auto start = Clock::now();
    run_ffmpeg({"-v", "error", "-y", "-i", source.string(), "-vf", "scale=1280:720", "-c:v", encoder, "-b:v", "6M",
                "-pix_fmt", "yuv420p", "-r", "30", "-c:a", "aac", "-ar", "48000", "-movflags", "+faststart",
                output.string()});
    return seconds_since(start);
}

// Sorts its own copy, so the caller's order is kept. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string load_average() {
    auto text = read_file_bytes("/proc/loadavg");
    if (!text.ok()) return "?";
    const std::string& line = *text;
    return line.substr(0, line.find(' ', line.find(' ', line.find(' ') + 1) + 1));
}

// Times are in seconds. `ratio` is the median of the rounds' own ratios, not `measured /
// baseline`: baselines 1, 2, 4 and measured 2, 2, 6 have medians 2 and 2, but the ratios 2, 1 and
// 1.5 give 1.5.
struct Pairs {
    double measured = 0;
    double baseline = 0;
    double ratio = 0;
};

// Medians of `measured`, `baseline` and their ratio, run in turns so that
// both see the same load.
Pairs alternate(const std::function<double()>& measured, const std::function<double()>& baseline) {
    // The baseline goes first in each round. Both callbacks are called `kRounds` times, and what
    // they record besides their return value adds up over the rounds.
    std::vector<double> measured_times, baseline_times, ratios;
    for (int round = 0; round < kRounds; ++round) {
        baseline_times.push_back(baseline());
        measured_times.push_back(measured());
        ratios.push_back(measured_times.back() / baseline_times.back());
    }
    return {median(measured_times), median(baseline_times), median(ratios)};
}

void print_pairs(const char* what, const char* measured, const char* baseline, const Pairs& pairs,
                 const std::string& load_before) {
    // The second load average is read here, so this has to be called straight after the pairs,
    // with a `load_before` taken just ahead of them.
    std::printf("%s, %d alternating pairs, load %s -> %s: %s %.3f s, %s %.3f s, ratio %.3f\n", what, kRounds,
                load_before.c_str(), load_average().c_str(), measured, pairs.measured, baseline, pairs.baseline,
                pairs.ratio);
}

// An "ffmpeg" first on PATH that notes when an export's run starts and ends
// (Unix seconds) and runs the real one.
fs::path write_timing_ffmpeg(const fs::path& folder, const fs::path& log) {
    // The real program is looked up before the wrapper's folder joins PATH. Looked up afterwards,
    // it would be the wrapper, which would then call itself without end.
    const fs::path real = MUST(media::ensure_executable_found(media::find_executable("ffmpeg"), "ffmpeg"));
    const fs::path wrapper = folder / "ffmpeg";
    // Commands without `-filter_complex` are replaced by the real program at once and leave no
    // trace in the log. For an export, the exit status is saved before the second `echo`, which
    // would overwrite it, and is passed on so that a failed export still looks failed to its
    // caller. Mode 0700 makes the script executable.
    MUST(write_bytes_atomically(wrapper, "#!/bin/sh\n"
                                   "case \"$*\" in *-filter_complex*) ;; *) exec '" + real.string() + "' \"$@\" ;; esac\n"
                                   "echo start $(date +%s.%N) >> '" + log.string() + "'\n"
                                   "'" + real.string() + "' \"$@\"\n"
                                   "status=$?\n"
                                   "echo end $(date +%s.%N) >> '" + log.string() + "'\n"
                                   "exit $status\n",
                                wrapper.string() + ".tmp", 0700));
    // The folder, not the script, since that is what goes into PATH.
    return folder;
}

// Wall-clock time, because the wrapper's `date +%s.%N` notes Unix seconds and the steady clock's
// values cannot be compared with those.
double unix_seconds_now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// One run of the command, in seconds. What remains of `seconds` after the two shares is FFmpeg's
// own run: 2.0 in total with 0.3 before and 0.1 after leaves 1.6.
struct CommandRun {
    double seconds = 0;
    double to_ffmpeg_start = 0;
    double after_ffmpeg_exit = 0;
};
// Filled by `export_through_command` as a side result, since `alternate` only takes one number
// from each call.
std::vector<CommandRun> command_runs;

// `vantrel tool start_export`, which waits for the job's end.
double export_through_command(const fs::path& program, const fs::path& output, const fs::path& log) {
    std::error_code ignored;
    fs::remove(output, ignored);
    // The wrapper appends to the log and the first start and end in it are the ones read, so a log
    // left from an earlier run would give that run's times.
    fs::remove(log, ignored);
    const std::string arguments = "{\"projectId\":\"" + std::string(testing::kProjectId) + "\",\"outputPath\":\"" +
                                  output.string() + "\"}";
    // Both clocks are read back to back. The end is the Unix start plus the steady duration, so it
    // needs no second wall-clock reading: a start at 1000.0 and 2.5 s give 1002.5, and with FFmpeg
    // noted from 1000.3 to 1002.4 the shares are 0.3 and 0.1.
    const double unix_start = unix_seconds_now();
    const auto start = Clock::now();
    auto ran = MUST(block_on(run_process(ProcessSpec{.program = program, .args = {"tool", "start_export", arguments}})));
    const double seconds = seconds_since(start);
    const double unix_end = unix_start + seconds;
    // As the old output was removed, a file found here was written by this run.
    if (!ran.status.success() || !fs::exists(output)) {
        std::fprintf(stderr, "export failed: %s %s\n", ran.stdout_bytes.c_str(), ran.stderr_bytes.c_str());
        std::exit(1);
    }
    const std::string noted = MUST(read_file_bytes(log));
    double ffmpeg_start = 0, ffmpeg_end = 0;
    std::sscanf(noted.c_str(), "start %lf\nend %lf", &ffmpeg_start, &ffmpeg_end);
    command_runs.push_back({seconds, ffmpeg_start - unix_start, unix_end - ffmpeg_end});
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    // Without an argument the path is resolved from this program's own folder: one level up, then
    // into src/cli.
    const fs::path program = argc > 1 ? fs::path(argv[1])
                                      : executable_directory().value_or(".") / ".." / "src" / "cli" / "vantrel";
    cli::register_services();
    // Probed once and used for both the plain transcode and the direct run, so that those two
    // encode with the same encoder.
    const std::string encoder = MUST(block_on(media::probe_h264_encoder()));
    {
        const testing::TempHome home;
        MUST(store::ensure_data_directory());
        const fs::path source = write_one_clip_project(home);
        const fs::path out_dir = home.root() / "out";
        fs::create_directories(out_dir);
        const fs::path log = home.root() / "ffmpeg-times";
        const fs::path wrapper_folder = write_timing_ffmpeg(home.root(), log);
        // Stays in force until the block ends, so the later comparisons here also find the wrapper
        // first. The old PATH is kept behind it for other programs.
        const testing::ScopedEnv path("PATH", wrapper_folder.string() + ":" + env_var("PATH").value_or(""));
        std::string load = load_average();
        const Pairs command =
            alternate([&] { return export_through_command(program, out_dir / "command.mp4", log); },
                      [&] { return transcode_plainly(source, encoder, out_dir / "plain.mp4"); });
        print_pairs("20 s 1280x720 clip", "vantrel tool start_export", "plain transcode", command, load);
        std::vector<double> before, after;
        // At this point the list holds only the runs of the plain clip, one for each round.
        for (const CommandRun& run : command_runs) {
            before.push_back(run.to_ffmpeg_start);
            after.push_back(run.after_ffmpeg_exit);
        }
        std::printf("  the command's own share, medians: start to FFmpeg's start %.3f s, FFmpeg's exit to return "
                    "%.3f s\n",
                    median(before), median(after));

        // Read back from the store, so the direct run builds its arguments from the project as
        // saved.
        const Json document = MUST(store::read_project_document(testing::kProjectId));
        load = load_average();
        const Pairs graph = alternate([&] { return export_directly(document, encoder, out_dir / "direct.mp4"); },
                                      [&] { return transcode_plainly(source, encoder, out_dir / "plain.mp4"); });
        print_pairs("20 s 1280x720 clip", "export's FFmpeg arguments", "plain transcode", graph, load);

        load = load_average();
        const Pairs job = alternate([&] { return export_through_job(out_dir / "job.mp4"); },
                                    [&] { return transcode_plainly(source, encoder, out_dir / "plain.mp4"); });
        print_pairs("20 s 1280x720 clip", "job in this process", "plain transcode", job, load);

        // Has to follow the comparisons of the plain clip, because it replaces the stored project
        // under the same id. The copy leaves `document` as it was.
        Json covered = document;
        add_picture_and_captions(home, covered);
        command_runs.clear();
        load = load_average();
        // The baseline is still the transcode of the bare clip, so this ratio includes the work of
        // drawing the picture and the captions.
        const Pairs covered_command =
            alternate([&] { return export_through_command(program, out_dir / "covered.mp4", log); },
                      [&] { return transcode_plainly(source, encoder, out_dir / "plain.mp4"); });
        print_pairs("the clip with a picture and captions", "vantrel tool start_export", "plain transcode",
                    covered_command, load);
        load = load_average();
        const Pairs covered_job = alternate([&] { return export_through_job(out_dir / "covered-job.mp4"); },
                                            [&] { return transcode_plainly(source, encoder, out_dir / "plain.mp4"); });
        print_pairs("the clip with a picture and captions", "job in this process", "plain transcode", covered_job,
                    load);
    }
    {
        // A new home and a new block: the wrapper's PATH entry has ended with the block before, so
        // neither side passes through the script here.
        const testing::TempHome home;
        MUST(store::ensure_data_directory());
        const Json document = write_two_clip_project(home);
        const fs::path out_dir = home.root() / "out";
        fs::create_directories(out_dir);
        const std::string load = load_average();
        // Both sides run an export of the same timeline, so what exceeds 1 is the job's overhead:
        // 5.25 s against 5.00 s prints 1.050.
        const Pairs job = alternate([&] { return export_through_job(out_dir / "job.mp4"); },
                                    [&] { return export_directly(document, encoder, out_dir / "direct.mp4"); });
        print_pairs("60 s two-clip export", "job in this process", "its FFmpeg arguments", job, load);
    }
    return 0;
}
