/*
 * Checks is_public_address against a table of IPv4 and IPv6 addresses with the expected answer for
 * each.
 */
#include "net/public_address.h"

#include <gtest/gtest.h>

namespace vantrel::net {
namespace {

TEST(PublicAddress, RefusedAndPublicRanges) {
    const std::vector<std::pair<const char*, bool>> cases{
        {"93.184.216.34", true},   {"8.8.8.8", true},          {"100.128.0.1", true},   {"172.32.0.1", true},
        {"192.1.0.1", true},       {"198.20.0.1", true},       {"223.255.255.255", true},
        {"0.0.0.0", false},        {"10.1.2.3", false},        {"100.64.0.1", false},   {"100.127.255.255", false},
        {"127.0.0.1", false},      {"169.254.1.1", false},     {"172.16.0.1", false},   {"172.31.255.255", false},
        {"192.0.2.10", false},     {"192.0.255.1", false},     {"192.168.1.1", false},  {"198.18.0.1", false},
        {"198.19.255.255", false}, {"198.51.100.7", false},    {"203.0.113.9", false},  {"224.0.0.1", false},
        {"240.0.0.1", false},      {"255.255.255.255", false},
        {"2606:4700::1", true},    {"2a00:1450::1", true},     {"2001:200::1", true},   {"3fff::1", true},
        {"::", false},             {"::1", false},             {"fe80::1", false},      {"fc00::1", false},
        {"ff02::1", false},        {"::ffff:8.8.8.8", false},  {"64:ff9b::808:808", false},
        {"2001:db8::1", false},    {"2001:0:1::1", false},     {"2001:1ff::1", false},  {"4000::1", false},
    };
    // The text is added to the message because the loop continues after a mismatch.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(is_public_address(boost::asio::ip::make_address(text)), expected) << text;
}

}  // namespace
}  // namespace vantrel::net
