#include "tests/support/online/stock_import_ground.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/locks.h"
#include "base/runtime.h"
#include "online/stock_search.h"
#include "store/data_directory.h"
#include "store/project_creation.h"
#include "store/project_lookup.h"
#include "tests/support/poll_until.h"
#include "tests/support/stand_in_fixtures.h"
#include "tests/support/stock_downloads.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> stand_in_hosts() {
    std::vector<std::string> hosts = fixture_hosts(stock_fixture_folder());
    for (std::string& host : stock_file_hosts()) hosts.push_back(std::move(host));
    return hosts;
}

// A project made by the store itself: the import's transaction needs a
// whole document.
TestProject created_project() {
    MUST(store::ensure_data_directory());
    const Json document = MUST(store::create_project("Stock"));
    const std::string id = document["id"];
    return TestProject{.id = id, .folder = MUST(store::find_project_directory(id))};
}

}  // namespace

// Members initialise in the header's order, which matters. `home` comes before the project is
// created, and `credentials` unsets the stock variables before the ScopedEnv members set theirs;
// the other way round the keys would be gone.
StockImportGround::StockImportGround() : project(created_project()), server(stand_in_hosts()), seams(server) {
    serve_fixtures(server, stock_fixture_folder());
    serve_stock_downloads(server, files.path());
}

std::string StockImportGround::search_candidate(const std::string& provider, const std::string& kind) {
    Json arguments = Json::object();
    arguments["projectId"] = project.id;
    arguments["query"] = "sea";
    arguments["kind"] = kind;
    arguments["providers"] = Json::array({provider});
    const Result<Json> found = block_on(online::search_online_assets(std::move(arguments)));
    EXPECT_TRUE(found.ok()) << found.error().full_text();
    // Both a failed search and one without results fail the test and return an empty id, so the
    // caller goes on and must expect that.
    if (!found.ok() || (*found)["results"].empty()) {
        ADD_FAILURE() << "no candidate of " << provider << ": " << (found.ok() ? found->dump() : "");
        return {};
    }
    return (*found)["results"][0]["candidateId"].get<std::string>();
}

std::vector<std::string> StockImportGround::download_folders() const {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a media folder that does not exist gives an empty list instead of an
    // exception. The order of the names is unspecified.
    for (const auto& entry : fs::directory_iterator(media_folder(), error))
        if (entry.path().filename().string().starts_with(".download-")) names.push_back(entry.path().filename());
    return names;
}

std::uint64_t StockImportGround::revision() const {
    return read_stored_document(project.folder)["revision"].get<std::uint64_t>();
}

Json StockImportGround::finished_job(const std::string& job_id) const {
    const fs::path file = home.data_dir() / "jobs" / (job_id + ".json");
    Json record;
    // A record that cannot be read counts as not finished and is tried again. `record` keeps the
    // last one read, so the failure message shows where the job stood.
    const bool finished = poll_until(
        [&] {
            auto read = read_json_file(file);
            if (!read.ok()) return false;
            record = std::move(read).value();
            return !string_member_equals(record, "status", "running");
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(finished) << record.dump();
    return record;
}

bool StockImportGround::import_lock_free(const std::string& key) const {
    auto lock = FileLock::try_acquire(media_folder() / ".locks" / key);
    // try_acquire can succeed without a lock, so both checks are needed: an error and a lock held
    // elsewhere both give false.
    return lock.ok() && lock->has_value();
}

// Reads once without waiting, so the job may still be running.
Json StockImportGround::job_record(const std::string& job_id) const {
    return MUST(read_json_file(home.data_dir() / "jobs" / (job_id + ".json")));
}

// Keeps the order of the request log; a host that was not asked gives an empty list.
std::vector<std::string> StockImportGround::targets(const std::string& host) const {
    std::vector<std::string> seen;
    for (const auto& request : server.requests())
        if (request.host == host) seen.push_back(request.target);
    return seen;
}

}  // namespace vantrel::testing
