/*
 * Clears cached logins before and after a cloud test, so that none passes from one test to
 * another.
 */
#include "tests/support/online/cloud_test_ground.h"

#include "online/cloud_address.h"
#include "online/cloud_credentials.h"

namespace vantrel::testing {

std::string default_cloud_host() {
    // Skips "://" and keeps everything after it.
    const std::string address(online::default_cloud_address());
    return address.substr(address.find("://") + 3);
}

CloudTestGround::CloudTestGround() : origin(online::default_cloud_address()) { online::forget_cached_logins(); }

CloudTestGround::~CloudTestGround() { online::forget_cached_logins(); }

}  // namespace vantrel::testing
