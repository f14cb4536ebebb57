#include "tests/support/stand_in_fixtures.h"

#include "base/files.h"

namespace vantrel::testing {

namespace {

namespace fs = std::filesystem;

std::string content_type_of(const fs::path& file) {
    const std::string extension = file.extension().string();
    // A name without a dot has an empty extension. Matching is case-sensitive, so ".JPG" ends up
    // as octet-stream.
    if (extension == ".json" || extension.empty()) return "application/json";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".png") return "image/png";
    if (extension == ".mp4") return "video/mp4";
    if (extension == ".mp3") return "audio/mpeg";
    return "application/octet-stream";
}

std::string target_of(const fs::path& relative) {
    const std::string path = "/" + relative.generic_string();
    const std::string index = "index.json";
    // "/v1/index.json" has 14 characters; cutting the last 10 leaves "/v1/", slash included.
    if (relative.filename() == index) return path.substr(0, path.size() - index.size());
    return path;
}

}  // namespace

fs::path stock_fixture_folder() { return fs::path(VANTREL_SOURCE_DIR) / "tests" / "standins" / "fixtures"; }

std::vector<std::string> fixture_hosts(const fs::path& folder) {
    std::vector<std::string> hosts;
    // With the error code a missing folder does not throw: the loop has nothing to visit and the
    // list comes back empty.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_directory()) hosts.push_back(entry.path().filename().string());
    return hosts;
}

void serve_fixtures(HttpsStandIn& server, const fs::path& folder) {
    for (const std::string& host : fixture_hosts(folder)) {
        for (const auto& entry : fs::recursive_directory_iterator(folder / host)) {
            if (!entry.is_regular_file()) continue;
            auto body = read_file_bytes(entry.path());
            if (!body.ok()) continue;
            server.answer(host, target_of(fs::relative(entry.path(), folder / host)),
                          StandInAnswer{.headers = {{"Content-Type", content_type_of(entry.path())}},
                                        .body = std::move(body).value()});
        }
    }
}

}  // namespace vantrel::testing
