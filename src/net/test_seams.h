#pragma once
// The seams through which tests send real traffic to stand-ins on
// 127.0.0.1. They are read from the environment, so that child processes of
// a test inherit them, and exist only in builds made for the tests: in the
// run build every function here answers "not set".
//
// - a connect-to map applied to every request (curl's HOST:PORT:TO-HOST:TO-PORT
//   entries separated by ";"), so TLS still checks the requested host name;
// - a resolver override for the guarded lookup ("host=address,address"
//   entries separated by ";", host "*" for any other host);
// - a CA file trusted beside the system store.
//
// Fail closed: while any seam is set, no connection may go to an address
// outside 127.0.0.0/8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::net {

// True when this build has the seams.
bool test_seams_built();
bool any_test_seam_set();
std::vector<std::string> test_connect_to_entries();
// The override's addresses for `host`; nullopt when it does not cover it.
std::optional<std::vector<std::string>> test_resolved_addresses(std::string_view host);
std::optional<std::string> test_ca_file();

}  // namespace vantrel::net
