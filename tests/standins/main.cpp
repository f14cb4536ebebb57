// vantrel-standins: the HTTPS stand-ins as a program, to try the online
// tools from a shell without reaching any real service. It serves the files
// of a fixture folder (by default the stock providers' answers of the source
// tree; layout in tests/support/stand_in_fixtures.h), the stock files those
// answers name (tests/support/stock_downloads.h) and the cloud service's
// stand-in on the built-in cloud host, whose browser logins are approved at
// once and which takes any bearer token as an account, and prints the seams'
// export lines: a program of a build with VANTREL_TEST_HOOKS started with
// them talks only to it. Every request to the cloud is logged on standard
// error as one JSON line (method, target, authorization, body). Runs until
// interrupted.
//
// Usage: vantrel-standins [FIXTURE_FOLDER]

#include <signal.h>

#include <cstdio>

#include "tests/support/cloud_stand_in.h"
#include "tests/support/stand_in_fixtures.h"
#include "tests/support/stock_downloads.h"
#include "tests/support/temp_home.h"

namespace {

std::string cloud_host() {
    const std::string address = VANTREL_CLOUD_DEFAULT_ADDRESS;
    return address.substr(address.find("://") + 3);
}

void log_request(const vantrel::testing::StandInRequest& request) {
    vantrel::Json line = vantrel::Json::object();
    line["method"] = request.method;
    line["target"] = request.target;
    const auto authorization = request.header("authorization");
    line["authorization"] = authorization ? vantrel::Json(*authorization) : vantrel::Json();
    auto body = vantrel::parse_json(request.body);
    line["body"] = body.ok() ? std::move(body).value() : vantrel::Json(request.body);
    std::fprintf(stderr, "%s\n", vantrel::to_compact_json(line).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    namespace testing = vantrel::testing;
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : testing::stock_fixture_folder();
    std::vector<std::string> hosts = testing::fixture_hosts(folder);
    if (hosts.empty()) {
        std::fprintf(stderr, "vantrel-standins: no host folders in %s\n", folder.c_str());
        return 2;
    }
    hosts.push_back(cloud_host());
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
    testing::CloudStandIn cloud(server, cloud_host());
    cloud.approve_logins(true);
    cloud.accept_any_token(true);
    cloud.set_request_observer(log_request);
    testing::serve_stock_downloads(server, media.path());
    for (const auto& [name, value] : server.seam_environment())
        std::printf("export %s='%s'\n", name.c_str(), value.c_str());
    std::fflush(stdout);
    int signal_number = 0;
    sigwait(&stop, &signal_number);
    return 0;
}
