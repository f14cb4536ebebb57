// vantrel-standins: the HTTPS stand-in as a program, to try the online tools
// from a shell without reaching any real service. It serves the files of a
// fixture folder (by default the stock providers' answers of the source
// tree; layout in tests/support/stand_in_fixtures.h) and the stock files
// those answers name (tests/support/stock_downloads.h), and prints the
// seams' export lines: a program of a build with VANTREL_TEST_HOOKS started
// with them talks only to it. Runs until interrupted.
//
// Usage: vantrel-standins [FIXTURE_FOLDER]

#include <signal.h>

#include <cstdio>

#include "tests/support/stand_in_fixtures.h"
#include "tests/support/stock_downloads.h"
#include "tests/support/temp_home.h"

int main(int argc, char** argv) {
    namespace testing = vantrel::testing;
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : testing::stock_fixture_folder();
    std::vector<std::string> hosts = testing::fixture_hosts(folder);
    if (hosts.empty()) {
        std::fprintf(stderr, "vantrel-standins: no host folders in %s\n", folder.c_str());
        return 2;
    }
    // The stop signals are taken synchronously below, not by a handler.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    for (std::string& host : testing::stock_file_hosts()) hosts.push_back(std::move(host));
    const testing::TempDir media;

    testing::HttpsStandIn server(hosts);
    testing::serve_fixtures(server, folder);
    testing::serve_stock_downloads(server, media.path());
    for (const auto& [name, value] : server.seam_environment())
        std::printf("export %s='%s'\n", name.c_str(), value.c_str());
    std::fflush(stdout);
    int signal_number = 0;
    sigwait(&stop, &signal_number);
    return 0;
}
