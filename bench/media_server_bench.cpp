// Range-request throughput of the loopback media server next to a plain
// static server (busybox httpd) serving the same file, both driven by wrk on
// loopback. Needs wrk and busybox on PATH. Prints one row per range size.
//
// Usage: media_server_bench [seconds per run, default 5]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "base/process.h"
#include "base/runtime.h"
#include "media/media_server.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace {
namespace fs = std::filesystem;
using namespace vantrel;

// The fill loop in main writes whole 1 MiB blocks, so this has to stay a multiple of 1 MiB for the
// file to have exactly this size. It must also exceed the largest range, because run_wrk subtracts
// the range from it in unsigned arithmetic.
constexpr std::uint64_t file_bytes = 256ull * 1024 * 1024;

// The port in the address stays 0, which makes the kernel pick a free one at bind; getsockname
// then reads it back. The socket is closed before returning so that the static server can bind the
// same port.
std::uint16_t free_loopback_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Readiness probe for the static server: main repeats it until a connection is accepted. Each call
// uses a new socket, since one whose connect failed should not be reused.
bool port_answers(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A run that failed keeps these defaults, and main takes a rate of 0 as no result. The transfer
// figure stays as wrk's own text, unit included, because it is only printed.
struct WrkRun {
    double requests_per_second = 0;
    std::string transfer_per_second;
};

// wrk rotates the start offset so that every request reads another part of
// the file, as a seeking player does.
WrkRun run_wrk(const std::string& url, std::uint64_t range_bytes, int seconds, const fs::path& scratch) {
    const fs::path script = scratch / ("range-" + std::to_string(range_bytes) + ".lua");
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before wrk reads it. For a 4096-byte range the requests ask for 0-4095, then 4096-8191, and
    // so on; the modulus 268431360 brings request 65535 back to offset 0. Each start is below file
    // size minus range, so no request runs past the end of the file.
    std::ofstream(script) << "local n = 0\n"
                          << "request = function()\n"
                          << "  local start = (n * " << range_bytes << ") % " << (file_bytes - range_bytes) << "\n"
                          << "  n = n + 1\n"
                          << "  wrk.headers[\"Range\"] = \"bytes=\" .. start .. \"-\" .. (start + " << range_bytes - 1
                          << ")\n"
                          << "  return wrk.format(\"GET\")\n"
                          << "end\n";
    // Two threads share eight connections. Each wrk thread has its own Lua state, so each counts n
    // from 0.
    ProcessSpec command{.program = "wrk",
                     .args = {"-t2", "-c8", "-d" + std::to_string(seconds) + "s", "-s", script.string(), url}};
    const auto output = block_on(run_process(command));
    WrkRun run;
    if (!output.ok() || !output->status.success()) {
        std::fprintf(stderr, "wrk failed: %s\n", output.ok() ? output->stderr_bytes.c_str() : output.error().full_text().c_str());
        return run;
    }
    const std::string& text = output->stdout_bytes;
    // 13 is the length of both labels, "Requests/sec:" and "Transfer/sec:". stod skips the padding
    // after the label and stops at the line's end.
    if (const auto at = text.find("Requests/sec:"); at != std::string::npos)
        run.requests_per_second = std::stod(text.substr(at + 13));
    if (const auto at = text.find("Transfer/sec:"); at != std::string::npos) {
        const auto begin = text.find_first_not_of(' ', at + 13);
        run.transfer_per_second = text.substr(begin, text.find('\n', begin) - begin);
    }
    // Error responses are only reported; the figures already parsed are still returned, so a row
    // can include them.
    if (text.find("Non-2xx") != std::string::npos) std::fprintf(stderr, "wrk saw errors against %s\n", url.c_str());
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::stoi(argv[1]) : 5;
    testing::TempHome home;
    const fs::path media = home.root() / "media";
    fs::create_directories(media);
    {
        // The enclosing block closes the stream, which flushes the whole clip to disk before
        // either server is asked for it.
        std::ofstream out(media / "clip.mp4", std::ios::binary);
        std::string block(1 << 20, '\0');
        // Fills the block with a pattern that repeats every 251 bytes: 0, 131, 11 (262 % 251), and
        // so on.
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
        for (std::uint64_t written = 0; written < file_bytes; written += block.size()) out << block;
    }
    // The asset id a1 and the returned project id form the path of the media URL below, so the id
    // has to match in both places.
    const auto project = testing::write_test_project(
        Json::array({Json{{"id", "a1"}, {"kind", "video"}, {"path", (media / "clip.mp4").string()}}}));

    // The base URL is read only once the server has started.
    if (!media::start_media_server().ok()) return 1;
    const std::string media_url = *media::media_base_url() + "/" + project.id + "/source/a1";

    const std::uint16_t static_port = free_loopback_port();
    // With -f httpd stays in the foreground, so the spawned child is the server itself. Its root
    // is the media folder, which puts the same clip at /clip.mp4.
    auto httpd = ChildProcess::spawn(runtime_context().get_executor(),
                                     ProcessSpec{.program = "busybox",
                                                 .args = {"httpd", "-f", "-p", "127.0.0.1:" + std::to_string(static_port),
                                                          "-h", media.string()},
                                                 .stdout_mode = StreamMode::null,
                                                 .stderr_mode = StreamMode::null});
    if (!httpd.ok()) {
        std::fprintf(stderr, "busybox httpd: %s\n", httpd.error().full_text().c_str());
        return 1;
    }
    // Waits for httpd to listen: up to 100 probes 20 ms apart, about 2 s, ending at the first
    // connection that succeeds.
    for (int i = 0; i < 100 && !port_answers(static_port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string static_url = "http://127.0.0.1:" + std::to_string(static_port) + "/clip.mp4";

    std::printf("%-12s %16s %14s %16s %14s %8s\n", "range", "media req/s", "media xfer/s", "static req/s",
                "static xfer/s", "ratio");
    // The two servers are loaded one after the other, so they do not compete for the CPU. Four
    // ranges with two runs each take about 40 s at the default 5 s.
    for (const std::uint64_t range : {4096ull, 65536ull, 1048576ull, 16777216ull}) {
        const WrkRun ours = run_wrk(media_url, range, seconds, home.root());
        const WrkRun plain = run_wrk(static_url, range, seconds, home.root());
        // The ratio is media requests over static requests, so above 1 the media server is faster;
        // it prints as 0.00 when the static run gave no rate.
        std::printf("%-12llu %16.1f %14s %16.1f %14s %8.2f\n", static_cast<unsigned long long>(range),
                    ours.requests_per_second, ours.transfer_per_second.c_str(), plain.requests_per_second,
                    plain.transfer_per_second.c_str(),
                    plain.requests_per_second > 0 ? ours.requests_per_second / plain.requests_per_second : 0.0);
    }
    return 0;
}
