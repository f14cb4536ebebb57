// Renaming one clip of a project in use (a full undo history of 50 entries),
// at 10 clips, 200 clips and 200 clips with 10,000 captions: `vantrel clip
// patch` as a process, and `set_timeline` through a running `vantrel mcp`,
// each in alternating pairs with the floor, bench/edit_floor: the same JSON
// library reading, changing and atomically rewriting the same file. Each
// figure is the median over the rounds; the ratio is the median of the
// pairs' ratios. The programs are found beside this benchmark's build
// folder; the load average is printed before and after each size.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/executable_path.h"
#include "base/files.h"
#include "base/json.h"
#include "bench/bench_projects.h"
#include "bench/bench_timing.h"
#include "tests/support/spawned_program.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

using bench::load_average;
using bench::median_of;
using bench::time_millis;
constexpr const char* kProjectId = bench::kBenchProjectId;
constexpr int kRounds = 9;
constexpr int kHistoryEntries = 50;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

void run_to_success(const std::vector<std::string>& args, const std::string& program) {
    const testing::Finished finished = testing::run_program(args, program);
    if (finished.status != 0) fail(program + " failed: " + finished.err);
}

// One long-running MCP server, one set_timeline call at a time.
class McpSession {
public:
    explicit McpSession(const std::string& program) : server_({"mcp"}, program) {
        exchange(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25",)"
                 R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})");
    }

    std::string exchange(const std::string& request) {
        server_.send(request);
        auto answer = server_.read_line(std::chrono::minutes(5));
        if (!answer) fail("the MCP server gave no answer");
        return *answer;
    }

private:
    testing::SpawnedProgram server_;
};

std::string set_timeline_request(int id, std::uint64_t revision, const Json& timeline) {
    Json arguments = {{"projectId", kProjectId}, {"expectedRevision", revision}, {"timeline", timeline},
                      {"reason", "bench"}};
    Json request = {{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"},
                    {"params", {{"name", "set_timeline"}, {"arguments", std::move(arguments)}}}};
    return to_compact_json(request);
}

struct Side {
    std::vector<double> ours, floor, ratios;

    void add(double mine, double floor_millis) {
        ours.push_back(mine);
        floor.push_back(floor_millis);
        ratios.push_back(mine / floor_millis);
    }
    void print(const char* what) const {
        std::printf("  %-22s %9.1f ms  floor %9.1f ms  ratio %.2f\n", what, median_of(ours), median_of(floor),
                    median_of(ratios));
    }
};

void run(const fs::path& programs, int clip_count, int caption_count) {
    testing::TempHome home;
    // A slug folder, as a created project has: the lookup by id scans for it.
    const fs::path folder = testing::write_project(home, bench::project_in_use(clip_count, kHistoryEntries, caption_count),
                                                   std::string("bench-") + std::string(kProjectId).substr(0, 8));
    const fs::path file = folder / "project.json";
    const std::string vantrel = (programs / "src" / "cli" / "vantrel").string();
    const std::string floor_program = (programs / "bench" / "project_edit_floor").string();
    const std::string before = load_average();

    std::uint64_t revision = 1;
    const auto floor_edit = [&](int round) {
        return time_millis([&] { run_to_success({file.string(), "c1", "floor " + std::to_string(round)}, floor_program); });
    };
    Side cli, mcp;
    McpSession session(vantrel);
    Json timeline = MUST(read_json_file(file))["timeline"];
    for (int round = 0; round < kRounds; ++round) {
        const auto cli_edit = [&] {
            return time_millis([&] {
                run_to_success({"clip", "patch", "--project", kProjectId, "--clip", "c1", "--patch",
                                to_compact_json(Json{{"label", "cli " + std::to_string(round)}}), "--expect-revision",
                                std::to_string(revision)},
                               vantrel);
            });
        };
        // Alternating which side goes first evens out a machine that speeds
        // up or slows down during the pair.
        double floor_millis = round % 2 ? floor_edit(round) : 0;
        const double cli_millis = cli_edit();
        if (round % 2 == 0) floor_millis = floor_edit(round);
        cli.add(cli_millis, floor_millis);
        ++revision;

        timeline["clips"][1]["label"] = "mcp " + std::to_string(round);
        const std::string request = set_timeline_request(round + 1, revision, timeline);
        const auto mcp_edit = [&] {
            return time_millis([&] {
                const std::string answer = session.exchange(request);
                if (answer.find("\"isError\":false") == std::string::npos) fail("set_timeline failed: " + answer.substr(0, 400));
            });
        };
        floor_millis = round % 2 ? 0 : floor_edit(round);
        const double mcp_millis = mcp_edit();
        if (round % 2) floor_millis = floor_edit(round);
        mcp.add(mcp_millis, floor_millis);
        ++revision;
    }
    std::printf("%d clips, %d captions, %d history entries, %.1f MB, %d rounds, load %s -> %s\n", clip_count,
                caption_count, kHistoryEntries, static_cast<double>(fs::file_size(file)) / 1e6, kRounds,
                before.c_str(), load_average().c_str());
    cli.print("vantrel clip patch");
    mcp.print("mcp set_timeline");
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path programs =
        argc > 1 ? fs::path(argv[1]) : executable_directory().value_or(".") / "..";
    run(programs, 10, 0);
    run(programs, 200, 0);
    run(programs, 200, 10000);
    return 0;
}
