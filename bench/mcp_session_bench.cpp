// One MCP session with the built program per project: 1,000 tools/call of
// get_project, one at a time, each timed from the request's write to its
// response line, on a small project and on one with 30 history entries.
// The program is found beside this benchmark's build folder, or given as the
// first argument.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "base/executable_path.h"
#include "base/json.h"
#include "base/process.h"
#include "base/runtime.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace {

using namespace vantrel;
constexpr int kCalls = 1000;

Task<Result<std::vector<double>>> run_session(std::filesystem::path program, std::string project_id) {
    ProcessSpec spec{program, {"mcp"}};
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
    co_await exchange(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})");
    std::vector<double> round_trips;
    for (int id = 1; id <= kCalls; ++id) {
        const std::string request = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                                    R"(,"method":"tools/call","params":{"name":"get_project","arguments":{"projectId":")" +
                                    project_id + "\"}}}";
        const auto start = std::chrono::steady_clock::now();
        const std::string answer = co_await exchange(request);
        const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        if (answer.find("\"isError\":false") == std::string::npos) co_return Error("call failed: " + answer);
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

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path program = argc > 1 ? std::filesystem::path(argv[1])
                                             : executable_directory().value_or(".") / ".." / "src" / "cli" / "vantrel";
    for (const int entries : {0, 30}) {
        testing::TempHome home;
        testing::write_project(home, with_history(testing::current_project_document(), entries));
        auto round_trips = block_on(run_session(program, testing::kProjectId));
        if (!round_trips.ok()) {
            std::fprintf(stderr, "%s\n", round_trips.error().message().c_str());
            return 1;
        }
        std::vector<double>& times = *round_trips;
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
        std::printf("mcp tools/call get_project, %d history entries, %d calls in one session: median %.1f us, "
                    "p99 %.1f us\n",
                    entries, kCalls, median, p99);
    }
    return 0;
}
