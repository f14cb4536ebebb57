// vantrel-standins: the HTTPS stand-in as a program, to try the online tools
// from a shell without reaching any real service. It serves the files of a
// fixture folder (by default the one beside this source) and prints the
// seams' export lines; a program of a build with VANTREL_TEST_HOOKS started
// with them talks only to it. Runs until interrupted.
//
// Fixture folder: one folder per host; the file <host>/<path> answers
// https://<host>/<path> with any query, and <host>/<dir>/index.json answers
// https://<host>/<dir>/. Files without an extension are JSON.
//
// Usage: vantrel-standins [FIXTURE_FOLDER]

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "tests/support/https_stand_in.h"

namespace {

namespace fs = std::filesystem;
using vantrel::testing::HttpsStandIn;
using vantrel::testing::StandInAnswer;

std::string content_type_of(const fs::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".json" || extension.empty()) return "application/json";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".png") return "image/png";
    if (extension == ".mp4") return "video/mp4";
    if (extension == ".mp3") return "audio/mpeg";
    return "application/octet-stream";
}

std::string target_of(const fs::path& relative) {
    const std::string path = "/" + relative.generic_string();
    if (relative.filename() == "index.json") return path.substr(0, path.size() - std::string("index.json").size());
    return path;
}

std::string quoted(const std::string& value) { return "'" + value + "'"; }

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(VANTREL_STANDIN_FIXTURES);
    std::error_code error;
    std::vector<std::string> hosts;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_directory()) hosts.push_back(entry.path().filename().string());
    if (error || hosts.empty()) {
        std::fprintf(stderr, "vantrel-standins: no host folders in %s\n", folder.c_str());
        return 2;
    }
    // Signals are taken synchronously below, not by a handler.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    HttpsStandIn server(hosts);
    for (const std::string& host : hosts) {
        for (const auto& entry : fs::recursive_directory_iterator(folder / host)) {
            if (!entry.is_regular_file()) continue;
            const auto body = vantrel::read_file_bytes(entry.path());
            if (!body.ok()) continue;
            server.answer(host, target_of(fs::relative(entry.path(), folder / host)),
                          StandInAnswer{.headers = {{"Content-Type", content_type_of(entry.path())}}, .body = *body});
        }
    }
    for (const auto& [name, value] : server.seam_environment())
        std::printf("export %s=%s\n", name.c_str(), quoted(value).c_str());
    std::fflush(stdout);
    int signal_number = 0;
    sigwait(&stop, &signal_number);
    return 0;
}
