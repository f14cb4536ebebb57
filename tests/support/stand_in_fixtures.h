#pragma once
// Fixture answers for the HTTPS stand-in, kept as files: one folder per
// host; <host>/<path> answers https://<host>/<path> with any query, and
// <host>/<dir>/index.json answers https://<host>/<dir>/. Files without an
// extension are JSON. The folder of the source tree holds one search answer
// per stock provider and shape (tests/standins/fixtures).

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/https_stand_in.h"

namespace vantrel::testing {

std::filesystem::path stock_fixture_folder();

// The hosts of a fixture folder, for the stand-in's certificate.
std::vector<std::string> fixture_hosts(const std::filesystem::path& folder);

// Scripts every file of the folder as the answer to its address.
void serve_fixtures(HttpsStandIn& server, const std::filesystem::path& folder);

}  // namespace vantrel::testing
