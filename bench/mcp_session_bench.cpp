// MCP sessions of 1,000 tools/call of get_project, one at a time, each timed
// from the request's write to its response line, on a small project and on
// one with 30 history entries. Sessions of the built program alternate with
// sessions of a minimal server on the official TypeScript SDK that reads and
// parses the same project.json on every call (bench/mcp_peer, after
// `npm ci` there); each side's median and p99 are the medians over the
// sessions, and the ratio is the median of the pairs' ratios of medians.
// The program is found beside this benchmark's build folder, or given as the
// first argument; without the peer's packages only the program is timed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "base/executable_path.h"
#include "bench/bench_timing.h"
#include "base/files.h"
#include "base/json.h"
#include "base/process.h"
#include "base/runtime.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace {

using namespace vantrel;
constexpr int kCalls = 1000;
constexpr int kPairs = 3;

Task<Result<std::vector<double>>> run_session(ProcessSpec spec, std::string project_id) {
    spec.stdin_mode = StreamMode::pipe;
    spec.stderr_mode = StreamMode::inherit;
    auto executor = co_await asio::this_coro::executor;
    auto child = CO_TRY(ChildProcess::spawn(executor, spec));
    asio::streambuf input;
    auto exchange = [&](std::string line) -> Task<std::string> {
        line += '\n';
        co_await asio::async_write(child.stdin_pipe(), asio::buffer(line), asio::use_awaitable);
        const std::size_t size = co_await asio::async_read_until(child.stdout_pipe(), input, '\n', asio::use_awaitable);
        std::string answer(asio::buffers_begin(input.data()), asio::buffers_begin(input.data()) + size);
        input.consume(size);
        co_return answer;
    };
    co_await exchange(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})");
    std::vector<double> round_trips;
    for (int id = 1; id <= kCalls; ++id) {
        const std::string request = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                                    R"(,"method":"tools/call","params":{"name":"get_project","arguments":{"projectId":")" +
                                    project_id + "\"}}}";
        const auto start = std::chrono::steady_clock::now();
        const std::string answer = co_await exchange(request);
        const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        if (answer.find("\"isError\":false") == std::string::npos && answer.find("\"content\"") == std::string::npos)
            co_return Error("call failed: " + answer);
        round_trips.push_back(elapsed.count());
    }
    child.stdin_pipe().close();
    // GCC 12 cannot compile a co_await inside CO_TRY's statement expression.
    auto ended = co_await child.wait();
    CO_TRY(std::move(ended));
    co_return round_trips;
}

// The small project with `entries` history entries, each a copy of its
// assets and timeline as a transaction pushes them.
Json with_history(Json document, int entries) {
    for (int i = 0; i < entries; ++i)
        document["history"].push_back(Json{{"assets", document["assets"]}, {"timeline", document["timeline"]},
                                           {"segments", document["segments"]}, {"cover", nullptr},
                                           {"coverGroup", nullptr}, {"reason", "编辑"}});
    return document;
}

struct SessionTimes {
    double median = 0;
    double p99 = 0;
};

SessionTimes timed_session(const ProcessSpec& spec) {
    auto round_trips = block_on(run_session(spec, testing::kProjectId));
    if (!round_trips.ok()) {
        std::fprintf(stderr, "%s\n", round_trips.error().message().c_str());
        std::exit(1);
    }
    std::vector<double>& times = *round_trips;
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)]};
}

using bench::load_average;
using bench::median_of;

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path program = argc > 1 ? std::filesystem::path(argv[1])
                                             : executable_directory().value_or(".") / ".." / "src" / "cli" / "vantrel";
    const std::filesystem::path peer = std::filesystem::path(VANTREL_BENCH_SOURCE_DIR) / "mcp_peer";
    const bool with_peer = std::filesystem::exists(peer / "node_modules" / "@modelcontextprotocol" / "sdk");
    if (!with_peer) std::printf("no SDK peer: run npm ci in %s to compare\n", peer.c_str());
    for (const int entries : {0, 30}) {
        testing::TempHome home;
        const std::filesystem::path folder =
            testing::write_project(home, with_history(testing::current_project_document(), entries));
        const ProcessSpec ours{.program = program, .args = {"mcp"}, .stdin_mode = StreamMode::pipe, .stderr_mode = StreamMode::inherit};
        const ProcessSpec theirs{.program = "node",
                                 .args = {(peer / "get_project_server.mjs").string(), (folder / "project.json").string()},
                                 .stdin_mode = StreamMode::pipe,
                                 .stderr_mode = StreamMode::inherit};
        const std::string load = load_average();
        std::vector<double> our_medians, our_p99, their_medians, their_p99, ratios;
        for (int pair = 0; pair < (with_peer ? kPairs : 1); ++pair) {
            const SessionTimes mine = timed_session(ours);
            our_medians.push_back(mine.median);
            our_p99.push_back(mine.p99);
            if (!with_peer) break;
            const SessionTimes peer_times = timed_session(theirs);
            their_medians.push_back(peer_times.median);
            their_p99.push_back(peer_times.p99);
            ratios.push_back(mine.median / peer_times.median);
        }
        std::printf("mcp tools/call get_project, %d history entries, %d calls a session, load %s -> %s: "
                    "vantrel median %.1f us, p99 %.1f us",
                    entries, kCalls, load.c_str(), load_average().c_str(), median_of(our_medians),
                    median_of(our_p99));
        if (with_peer)
            std::printf("; SDK peer median %.1f us, p99 %.1f us; %d alternating pairs, ratio %.3f", median_of(their_medians),
                        median_of(their_p99), kPairs, median_of(ratios));
        std::printf("\n");
    }
    return 0;
}
