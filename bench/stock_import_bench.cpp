// A stock import of a large MP4 through the job, next to curl fetching the
// same file from the same HTTPS stand-in in the same run: the wall times
// and their ratio, and the peak resident memory of the program process that
// runs the job (the file must stream to disk, never be held whole).
//
// The program runs `vantrel tool import_online_asset`, which waits for the
// job: the time covers the provider's item read again, the transfer with
// its digest and the synchronisation to disk, the probe and the thumbnail.
//
// Needs the HTTP test seams: configure with -DVANTREL_BENCH=ON
// -DVANTREL_TEST_HOOKS=ON. Needs ffmpeg and curl on PATH.
//
// Usage: stock_import_bench [MiB, default 256]

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "base/files.h"
#include "base/process.h"
#include "base/runtime.h"
#include "net/test_seams.h"
#include "online/stock_search.h"
#include "store/data_directory.h"
#include "store/project_creation.h"
#include "tests/support/built_programs.h"
#include "tests/support/https_stand_in.h"
#include "tests/support/scoped_env.h"
#include "tests/support/stand_in_fixtures.h"
#include "tests/support/stock_downloads.h"
#include "tests/support/temp_home.h"

namespace {
using namespace vantrel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kFileHost = "videos.pexels.com";
constexpr const char* kFilePath = "/video-files/777/hd.mp4";

Result<void> run_ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"-v", "error", "-y"});
    auto ran = block_on(run_process({.program = "ffmpeg", .args = std::move(args)}));
    const CapturedOutput output = TRY(std::move(ran));
    if (!output.status.success()) return Error("ffmpeg failed: " + output.stderr_bytes);
    return {};
}

// A real MP4 of at least `bytes`: ten seconds of nearly lossless 720p,
// repeated by stream copy until it is large enough.
Result<fs::path> make_large_mp4(const fs::path& folder, std::uint64_t bytes) {
    const fs::path piece = folder / "piece.mp4";
    TRY(run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=10", "-c:v", "mpeg4", "-q:v", "1",
                    piece.string()}));
    const std::uint64_t piece_size = fs::file_size(piece);
    const std::uint64_t loops = (bytes + piece_size - 1) / piece_size - 1;
    const fs::path whole = folder / "large.mp4";
    TRY(run_ffmpeg({"-stream_loop", std::to_string(loops), "-i", piece.string(), "-c", "copy", whole.string()}));
    return whole;
}

std::string search_pexels_video(const std::string& project_id) {
    Json arguments{
        {"projectId", project_id}, {"query", "sea"}, {"kind", "video"}, {"providers", Json::array({"pexels"})}};
    const Json found = MUST(block_on(online::search_online_assets(std::move(arguments))));
    return found["results"].at(0)["candidateId"];
}

// VmHWM of a live process, in KiB; 0 once it is gone.
std::uint64_t peak_resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6));
    return 0;
}

struct JobRun {
    double seconds = 0;
    std::uint64_t peak_kib = 0;
};

Result<JobRun> import_through_job(const std::string& arguments) {
    ProcessSpec spec{.program = testing::kVantrelProgram,
                     .args = {"tool", "import_online_asset", arguments},
                     .stdout_mode = StreamMode::null,
                     .stderr_mode = StreamMode::inherit};
    const auto started = Clock::now();
    ChildProcess child = TRY(ChildProcess::spawn(runtime_context().get_executor(), spec));
    const pid_t pid = *child.pid();
    JobRun run;
    for (;;) {
        // Read while it lives: the high-water mark goes with the process.
        run.peak_kib = std::max(run.peak_kib, peak_resident_kib(pid));
        const std::optional<ExitStatus> status = TRY(child.try_wait());
        if (status) {
            if (!status->success()) return Error("the import failed");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    return run;
}

Result<double> fetch_with_curl(const testing::HttpsStandIn& server, const fs::path& output) {
    ProcessSpec spec{.program = "curl",
                     .args = {"--silent", "--show-error", "--fail", "--output", output.string(), "--cacert",
                              server.ca_file().string(), "--connect-to",
                              "::127.0.0.1:" + std::to_string(server.port()),
                              std::string("https://") + kFileHost + kFilePath}};
    const auto started = Clock::now();
    auto ran = block_on(run_process(std::move(spec)));
    const CapturedOutput output_text = TRY(std::move(ran));
    if (!output_text.status.success()) return Error("curl failed: " + output_text.stderr_bytes);
    return std::chrono::duration<double>(Clock::now() - started).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (!net::test_seams_built()) {
        std::fprintf(stderr, "stock_import_bench needs a build with -DVANTREL_TEST_HOOKS=ON\n");
        return 1;
    }
    const std::uint64_t mebibytes = argc > 1 ? std::stoull(argv[1]) : 256;
    const testing::TempHome home;
    const testing::ScopedEnv key("VANTREL_STOCK_PEXELS_API_KEY", "bench-key");
    MUST(store::ensure_data_directory());
    const Json project = MUST(store::create_project("Stock bench"));
    const std::string project_id = project["id"];

    const auto made = make_large_mp4(home.root(), mebibytes << 20);
    if (!made.ok()) {
        std::fprintf(stderr, "%s\n", made.error().full_text().c_str());
        return 1;
    }
    std::string body = MUST(read_file_bytes(*made));
    const std::uint64_t size = body.size();

    std::vector<std::string> hosts = testing::fixture_hosts(testing::stock_fixture_folder());
    for (std::string& host : testing::stock_file_hosts()) hosts.push_back(std::move(host));
    testing::HttpsStandIn server(hosts);
    testing::serve_fixtures(server, testing::stock_fixture_folder());
    server.answer(kFileHost, kFilePath, {.body = std::move(body)});
    const testing::StandInSeams seams(server);

    const std::string candidate = search_pexels_video(project_id);
    const std::string arguments =
        Json{{"projectId", project_id}, {"candidateId", candidate}, {"expectedRevision", project["revision"]}}.dump();
    const Result<JobRun> job = import_through_job(arguments);
    const Result<double> curl = fetch_with_curl(server, home.root() / "curl.mp4");
    if (!job.ok() || !curl.ok()) {
        std::fprintf(stderr, "%s\n", (!job.ok() ? job.error() : curl.error()).full_text().c_str());
        return 1;
    }
    const double mib = static_cast<double>(size) / (1024.0 * 1024.0);
    std::printf("%.1f MiB MP4 over HTTPS on loopback\n", mib);
    std::printf("import_online_asset job     %8.2f s  (%.1f MiB/s)\n", job->seconds, mib / job->seconds);
    std::printf("curl --output               %8.2f s  (%.1f MiB/s)\n", *curl, mib / *curl);
    std::printf("ratio (job / curl)          %8.2f\n", job->seconds / *curl);
    std::printf("job process peak resident   %8.1f MiB  (%.1f%% of the file)\n", job->peak_kib / 1024.0,
                100.0 * job->peak_kib / 1024.0 / mib);
    return 0;
}
