#pragma once
// The ground of a stock import test: a temporary data directory, a project,
// credentials of every provider in the environment (programs the test
// starts see them too), and the HTTPS stand-in serving the providers'
// fixture answers with the files they name.

#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "tests/support/https_stand_in.h"
#include "tests/support/online/in_memory_credential_store.h"
#include "tests/support/scoped_env.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

class StockImportGround {
public:
    StockImportGround();

    // The candidate id of the first result of a search of `kind` at
    // `provider` alone.
    std::string search_candidate(const std::string& provider, const std::string& kind);
    std::filesystem::path media_folder() const { return project.folder / "media"; }
    // The names in the media folder starting with ".download-".
    std::vector<std::string> download_folders() const;
    // The project's revision as stored.
    std::uint64_t revision() const;
    // The job's record once it left "running" (a failed test when it does
    // not within a minute).
    Json finished_job(const std::string& job_id) const;
    // Whether another holder could take the import lock of `key` now.
    bool import_lock_free(const std::string& key) const;
    // The stored record of a job.
    Json job_record(const std::string& job_id) const;
    // The stand-in's requests to `host`, as targets.
    std::vector<std::string> targets(const std::string& host) const;

    TempHome home;
    StockCredentialGround credentials;
    ScopedEnv pexels{"VANTREL_STOCK_PEXELS_API_KEY", "pexels-key"};
    ScopedEnv pixabay{"VANTREL_STOCK_PIXABAY_API_KEY", "pixabay-key"};
    ScopedEnv unsplash{"VANTREL_STOCK_UNSPLASH_API_KEY", "unsplash-key"};
    ScopedEnv freesound{"VANTREL_STOCK_FREESOUND_API_KEY", "freesound-key"};
    ScopedEnv freesound_token{"VANTREL_STOCK_FREESOUND_ACCESS_TOKEN", "freesound-token"};
    TestProject project;
    TempDir files;
    HttpsStandIn server;
    StandInSeams seams;
};

}  // namespace vantrel::testing
