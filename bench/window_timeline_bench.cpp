// The timeline's drag and the page's memory in the real window: the built
// program opens the browser benchmark's 200-clip, four-track project with
// 2,000 and then 10,000 captions (bench_projects.h) in a fresh data
// directory, and the page-side benchmark code that Chromium's benchmark runs
// (frontend/tests/bench-browser/page-rounds.js) is put into its page over
// WebDriver, as the desktop story drives the window. For each
// project: how long a reload takes to show its clips and captions (and when
// the new page's scripts had run), the median and 95th-percentile frame
// interval while a clip is
// dragged (at the fitted zoom where a block can be pressed between its trim
// handles, and zoomed in as in Chromium's benchmark), as a ratio to a bare
// requestAnimationFrame loop in the same page just before, and where the
// frames went (the page's handling of each move, each frame's rendering in
// the engine); for the
// 2,000-caption project also the resident sizes of the web process (WebKit's
// web process, a child of the program, read in /proc) and of the program
// after opening and after every 5 of 20 rounds of drag, scrub and play,
// zoomed in. Screenshots
// before, during and after a drag go to the folder it prints. Figures only;
// nothing here fails on a time.
//
// Run on a display of its own:
//   tests/support/with-own-display BUILD/bench/window_timeline_bench
// Where GL is Mesa's software rasteriser (Xvfb), WebKit's GPU painting
// worker has crashed the web process during the zoomed-in drag; with
// WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 in the environment it paints on the
// CPU and the run completes.
// VANTREL_BENCH_PROGRAM names another build's program to measure instead
// (an earlier commit's, for a before and after).

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/write_file.h"
#include "bench/bench_projects.h"
#include "bench/bench_timing.h"
#include "tests/e2e/desktop/logged_program.h"
#include "tests/e2e/desktop/webdriver.h"
#include "tests/support/built_programs.h"
#include "tests/support/media_files.h"
#include "tests/support/poll_until.h"
#include "tests/support/scoped_env.h"
#include "tests/support/spawned_program.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

// Inside the namespace, not at file scope: this file shares its unity batch
// with the driver's, and gtest's headers there name ::testing.
namespace vantrel::bench {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;
using std::chrono::minutes;

constexpr int kRounds = 20;

// Kept after the run: a person looks at the screenshots.
fs::path kept_folder() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-window-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::perror("no folder for the screenshots");
    return pattern;
}

// The media of the project: the video is its own playable copy, so that no
// preview render loads the cores while the figures are taken.
struct BenchMedia {
    fs::path video;
    fs::path audio;
};

constexpr double kMediaSeconds = 610;

// The browser benchmark's project, its assets pointing at real files.
Json project_with_media(int captions, const BenchMedia& media) {
    const Json video = {{"id", "vid"}, {"kind", "video"}, {"path", media.video.string()}, {"name", "Interview"},
                        {"duration", kMediaSeconds}, {"width", 320u}, {"height", 180u}, {"fps", 30.0},
                        {"hasAudio", false}, {"size", fs::file_size(media.video)}};
    const Json audio = {{"id", "snd"}, {"kind", "audio"}, {"path", media.audio.string()}, {"name", "Music"},
                        {"duration", kMediaSeconds}, {"hasAudio", true}, {"size", fs::file_size(media.audio)}};
    return project_at_limits(captions, 50, video, audio);
}

std::optional<pid_t> parent_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // The name in parentheses may hold spaces: the fields after it are plain.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

std::string command_name(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// WebKit's web process of the program `program`: a descendant whose name
// begins "WebKitWebProc" (the kernel keeps 15 characters of it).
std::optional<pid_t> web_process_of(pid_t program) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (!command_name(pid).starts_with("WebKitWebProc")) continue;
        for (std::optional<pid_t> up = parent_of(pid); up && *up > 1; up = parent_of(*up))
            if (*up == program) return pid;
    }
    return std::nullopt;
}

double resident_megabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

std::string page_rounds_script() {
    auto text = read_file_bytes(fs::path(VANTREL_SOURCE_DIR) / "frontend/tests/bench-browser/page-rounds.js");
    if (!text.ok()) std::cerr << "the page-side benchmark script is missing\n";
    return text.ok() ? *text : std::string();
}

// A call of the page-side benchmark's `step` with `options`, awaited.
Json run_step(WebDriver& page, const std::string& step, const Json& options) {
    return page.run_async("const done = arguments[arguments.length - 1];"
                          "window.__vantrelRounds." + step + "(" + to_compact_json(options) + ")"
                          ".then(done, (error) => done({ failed: String(error) }));",
                          minutes(5));
}

std::string frames(const Json& figures) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f/%.1f ms, %d frames", figures.value("median", 0.0),
                  figures.value("p95", 0.0), figures.value("frames", 0));
    std::string line = text;
    line += "; slowest ";
    line += figures.value("slowest", std::string());
    return line;
}

class WindowBench {
public:
    WindowBench(const fs::path& folder, const BenchMedia& media, int captions) : folder_(folder) {
        write_project(home_, project_with_media(captions, media));
        // The page asks for the video's playable copy on opening; the source
        // is one already, and rendering it would load every core while the
        // figures are taken.
        fs::copy_file(media.video, home_.data_dir() / "projects" / kBenchProjectId / "preview-vid.mp4");
        const int inspector = free_loopback_port();
        for (auto [name, value] : {std::pair<const char*, std::string>{"VANTREL_WEBKIT_AUTOMATION", "1"},
                                   {"WEBKIT_INSPECTOR_SERVER", "127.0.0.1:" + std::to_string(inspector)},
                                   {"LANG", "C.UTF-8"}})
            environment_.push_back(std::make_unique<ScopedEnv>(name, value));
        const char* other = std::getenv("VANTREL_BENCH_PROGRAM");
        program_.emplace(std::vector<std::string>{other ? other : kVantrelProgram}, folder_ / ("vantrel-" + std::to_string(captions) + ".log"));
        driver_.emplace(inspector, folder_ / "webdriver.log");
    }

    WebDriver& page() { return *driver_; }
    pid_t program() const { return program_->pid(); }
    // From the reload to the project's clips and captions in the page, seen
    // by a look every tenth of a second or so.
    double opening_seconds() const { return opening_seconds_; }
    // When the new page's scripts had run (DOMContentLoaded), from its navigation's start.
    double scripts_ran_seconds() const { return scripts_ran_seconds_; }

    // Waits for the project's blocks and puts the page-side benchmark in;
    // the page in the interface language `locale` ("en" or "zh").
    bool open(const std::string& locale) {
        if (!page().connected() || !shown()) return false;
        const auto reloaded = std::chrono::steady_clock::now();
        // The old page says it is going, so that the looks below are the new page's.
        page().run("localStorage.setItem('vantrel.locale', " + to_compact_json(locale) +
                   "); window.__vantrelReloading = true; location.reload(); return true;");
        if (page().wait_for("the reload", "return window.__vantrelReloading === undefined;", minutes(1)) != true)
            return false;
        if (!shown()) return false;
        opening_seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - reloaded).count();
        const Json scripts_ran = page().run(
            "return performance.getEntriesByType('navigation')[0]?.domContentLoadedEventEnd ?? null;");
        scripts_ran_seconds_ = scripts_ran.is_number() ? scripts_ran.get<double>() / 1000 : -1;
        page().run(page_rounds_script() + "\nreturn true;");
        return true;
    }

    bool shown() {
        if (page().wait_for("the clips", "return document.querySelector('.timeline-clip[data-clip-id=\"c0\"]') !== null;",
                            minutes(3)) != true)
            return false;
        return page().wait_for("the captions", "return document.querySelector('.timeline-caption') !== null;",
                               minutes(3)) == true;
    }

    void screenshot(const std::string& name) {
        page().wait_for_paint();
        (void)run_program({"-window", "root", (folder_ / (name + ".png")).string()}, "/usr/bin/import");
    }

    // Waits until the store has a revision above `revision`, the drag's commit.
    void wait_for_revision_above(std::uint64_t revision) {
        poll_until([&] { return stored_revision() > revision; }, minutes(1));
    }

    std::uint64_t stored_revision() {
        auto document = read_json_file(home_.data_dir() / "projects" / kBenchProjectId / "project.json");
        return document.ok() ? document->value("revision", std::uint64_t{0}) : 0;
    }

private:
    fs::path folder_;
    TempHome home_;
    std::vector<std::unique_ptr<ScopedEnv>> environment_;
    std::optional<LoggedProgram> program_;
    std::optional<WebDriver> driver_;
    double opening_seconds_ = 0;
    double scripts_ran_seconds_ = 0;
};

// The zoom slider's position of the Chromium benchmark's "zoomed in" view.
constexpr int kZoomedIn = 60;

// The window shows the top two tracks whole, V3 and V2: the clips dragged
// zoomed in are theirs at the start of the timeline. The rounds take the
// first of each, which the drags before them leave in sight.
constexpr const char* kFirstClipsInSight[] = {"c1", "c2"};

void measure_drag(WindowBench& bench, int captions, const char* view, const char* clip, int reach) {
    const Json figures = run_step(bench.page(), "measureDrag", {{"clipId", clip}, {"reach", reach}});
    if (!figures.contains("during")) {
        std::cout << "200 clips, " << captions << " captions, " << view << ": no drag: " << figures << "\n";
        return;
    }
    const Json& bare = figures["bare"];
    const Json& during = figures["during"];
    const Json& split = figures["split"];
    std::printf("200 clips, %d captions, real window drag, %s: p95 %.2f× median %.2f× (drag %s, bare %s); "
                "a move handled in %s ms, a frame rendered in %s ms; load %s\n",
                captions, view, during.value("p95", 0.0) / bare.value("p95", 1.0),
                during.value("median", 0.0) / bare.value("median", 1.0), frames(during).c_str(), frames(bare).c_str(),
                split.value("handling", std::string("?")).c_str(), split.value("rendering", std::string("?")).c_str(),
                load_average().c_str());
}

void zoom_in(WindowBench& bench) {
    run_step(bench.page(), "zoomTo", kZoomedIn);
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

void screenshots_of_a_drag(WindowBench& bench) {
    bench.screenshot("drag-before");
    const std::uint64_t revision = bench.stored_revision();
    // Started without waiting, so that the screen can be taken halfway.
    bench.page().run("window.__vantrelRounds.measureDrag({ clipId: 'c2', reach: 240, bareMs: 0 });");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    bench.screenshot("drag-during");
    bench.wait_for_revision_above(revision);
    bench.screenshot("drag-after");
}

void memory_rounds(WindowBench& bench) {
    const auto web = web_process_of(bench.program());
    if (!web) {
        std::cout << "no web process of the window found\n";
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double opened = resident_megabytes(*web);
    const double program_opened = resident_megabytes(bench.program());
    std::printf("web process after opening: %.0f MB; the program %.0f MB\n", opened, program_opened);
    double last = opened;
    double program_last = program_opened;
    for (int round = 1; round <= kRounds; ++round) {
        const std::uint64_t revision = bench.stored_revision();
        // The clips in sight of the zoomed-in view, one after another.
        const Json done = run_step(bench.page(), "round", {{"clipId", kFirstClipsInSight[round % 2]}, {"reach", 120}});
        if (done.is_object() && done.contains("failed")) std::cout << "round " << round << " failed: " << done << "\n";
        bench.wait_for_revision_above(revision);
        if (round % 5 == 0) {
            // WebKit collects on its own time: a pause lets it.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            last = resident_megabytes(*web);
            program_last = resident_megabytes(bench.program());
            const Json size = bench.page().run("return window.__vantrelRounds.pageSize();");
            std::printf("web process after %d rounds: %.0f MB (%d elements, %d media elements); the program %.0f MB\n",
                        round, last, size.value("elements", 0), size.value("media", 0), program_last);
        }
    }
    std::printf("  ratio after %d rounds to after opening: %.2f×, the program's %.2f×; load %s\n", kRounds,
                last / opened, program_last / program_opened, load_average().c_str());
}

}  // namespace

int run_window_bench() {
    if (!std::getenv("DISPLAY")) {
        std::cerr << "run it under tests/support/with-own-display\n";
        return 2;
    }
    // Each figure as it comes: a run takes minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Whatever the program starts is reparented here when orphaned.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const fs::path folder = kept_folder();
    std::cout << "screenshots and logs: " << folder << std::endl;
    // The project's clips reach 608 s into their sources.
    const BenchMedia media{
        .video = make_video_clip(folder / "interview.mp4",
                                 {.size = "320x180", .rate = 30, .seconds = kMediaSeconds, .picture = "testsrc2",
                                  .sound = "", .output_options = {"-preset", "ultrafast", "-g", "30"}}),
        .audio = make_audio(folder / "music.m4a", kMediaSeconds)};
    for (const int captions : {2000, 10000}) {
        WindowBench bench(folder, media, captions);
        // The first project's screenshots in Chinese, the Chromium benchmark's in English.
        if (!bench.open(captions == 2000 ? "zh" : "en")) {
            std::cout << captions << " captions: the project never showed; see " << folder << "\n";
            continue;
        }
        std::printf("200 clips, %d captions, real window: opened in %.1f s after a reload, its scripts run at %.1f s; "
                    "load %s\n",
                    captions, bench.opening_seconds(), bench.scripts_ran_seconds(), load_average().c_str());
        // The music's waveform renders once on opening.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        measure_drag(bench, captions, "fitted", "c5", 60);
        zoom_in(bench);
        if (captions == 2000) screenshots_of_a_drag(bench);
        measure_drag(bench, captions, "zoomed in", "c6", 240);
        if (captions == 2000) memory_rounds(bench);
    }
    return 0;
}

}  // namespace vantrel::bench

int main() { return vantrel::bench::run_window_bench(); }
