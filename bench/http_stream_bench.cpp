// Streaming throughput of the guarded stock client: a 256 MiB body from the
// HTTPS stand-in through guarded_stock_get and read_response_chunk, next to
// the curl program discarding the same body from the same stand-in (same CA,
// same connect-to), in one run. Prints both rates and their ratio.
//
// Needs the HTTP test seams: configure with -DVANTREL_BENCH=ON
// -DVANTREL_TEST_HOOKS=ON. Needs curl on PATH.
//
// Usage: http_stream_bench [MiB, default 256]

#include <chrono>
#include <cstdio>
#include <string>

#include "base/process.h"
#include "base/runtime.h"
#include "net/test_seams.h"
#include "online/guarded_stock_client.h"
#include "tests/support/https_stand_in.h"

namespace {
using namespace vantrel;
using Clock = std::chrono::steady_clock;

constexpr const char* kHost = "cdn.pixabay.com";

// Counts the body chunk by chunk and keeps none of it, so the whole body never has to fit in
// memory here. The URL is passed as a coroutine parameter, which gives the coroutine its own copy
// to move from.
Result<std::uint64_t> stream_through_client(const std::string& url) {
    return block_on([](std::string url) -> Task<Result<std::uint64_t>> {
        const std::string provider = "pixabay";
        auto got = co_await online::guarded_stock_get(provider, std::move(url), {});
        net::HttpResponse response = CO_TRY(std::move(got));
        std::uint64_t received = 0;
        for (;;) {
            auto read = co_await net::read_response_chunk(response);
            const std::optional<std::string> chunk = CO_TRY(std::move(read));
            // An absent chunk marks the end of the body; an empty string would only add zero and
            // let the loop go on.
            if (!chunk) break;
            received += chunk->size();
        }
        co_return received;
    }(url));
}

Result<std::uint64_t> stream_through_curl(const std::string& url, const testing::HttpsStandIn& server) {
    ProcessSpec spec{.program = "curl",
                     .args = {"--silent", "--show-error", "--fail", "--output", "/dev/null", "--write-out",
                              "%{size_download}", "--cacert", server.ca_file().string(), "--connect-to",
                              "::127.0.0.1:" + std::to_string(server.port()), url}};
    auto ran = block_on(run_process(std::move(spec)));
    const CapturedOutput output = TRY(std::move(ran));
    if (!output.status.success()) return Error("curl failed: " + output.stderr_bytes);
    return std::stoull(output.stdout_bytes);
}

// Runs the transfer once. The clock covers all of it, connection setup included, and for curl also
// the start of the process. A result of 0 means failure, which main tests for.
template <typename Run>
double mib_per_second(const char* name, std::uint64_t expected, Run run) {
    const auto started = Clock::now();
    const Result<std::uint64_t> received = run();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (!received.ok() || received.value() != expected) {
        std::fprintf(stderr, "%s: %s\n", name, received.ok() ? "short body" : received.error().full_text().c_str());
        return 0;
    }
    // 268435456 bytes in 0.5 s gives 256 / 0.5 = 512 MiB/s.
    const double rate = static_cast<double>(expected) / (1024.0 * 1024.0) / seconds;
    std::printf("%-28s %8.1f MiB/s  (%.2f s)\n", name, rate, seconds);
    return rate;
}

}  // namespace

int main(int argc, char** argv) {
    if (!net::test_seams_built()) {
        std::fprintf(stderr, "http_stream_bench needs a build with -DVANTREL_TEST_HOOKS=ON\n");
        return 1;
    }
    const std::uint64_t mebibytes = argc > 1 ? std::stoull(argv[1]) : 256;
    const std::uint64_t bytes = mebibytes << 20;
    testing::HttpsStandIn server({kHost});
    server.answer(kHost, "/big", {.generated_bytes = bytes});
    // Declared after the server, so it is destroyed before it, and it stays in place for both
    // runs.
    const testing::StandInSeams seams(server);
    const std::string url = std::string("https://") + kHost + "/big";

    std::printf("%llu MiB over HTTPS on loopback\n", static_cast<unsigned long long>(mebibytes));
    const double client = mib_per_second("guarded_stock_get", bytes, [&] { return stream_through_client(url); });
    const double curl = mib_per_second("curl --output /dev/null", bytes, [&] { return stream_through_curl(url, server); });
    // Leaving here on a failed run also keeps a zero out of the division below.
    if (client <= 0 || curl <= 0) return 1;
    std::printf("ratio (client / curl)        %8.2f\n", client / curl);
    return 0;
}
