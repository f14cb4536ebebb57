#pragma once
// A private Secret Service for one test: the test runs again inside its own
// session bus, whose keyring daemon, in a temporary home, is unlocked.
//
//   TEST(SecretService, Something) {
//       if (const auto missing = missing_keyring_programs()) GTEST_SKIP() << *missing;
//       if (!inside_keyring_session()) return;   // the run inside reported
//       ... use the Secret Service ...
//   }

#include <optional>
#include <string>
#include <vector>

namespace vantrel::testing {

// Why the session cannot be had: the programs it needs, and `also`, that are
// not on PATH; nullopt when all are there.
std::optional<std::string> missing_keyring_programs(const std::vector<std::string>& also = {});

// True inside the private session; outside, runs the current test there and
// fails it when that run fails.
bool inside_keyring_session();

}  // namespace vantrel::testing
