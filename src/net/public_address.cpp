/*
 * Decides by numeric prefix whether an address is public. IPv4 is tested against a list of refused
 * ranges, so whatever is not listed passes. IPv6 works the other way round: only 2000::/3 can
 * pass, less two blocks inside it.
 */
#include "net/public_address.h"

#include <array>
#include <cstdint>

namespace vantrel::net {

namespace {

struct Range4 {
    std::uint32_t network;
    int prefix;
};

constexpr std::uint32_t ipv4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return a << 24 | b << 16 | c << 8 | d;
}

// 192.0.0.0/16 as a whole, not only the special-purpose /24s inside it.
constexpr std::array<Range4, 12> kRefused4 = {{
    {ipv4(0, 0, 0, 0), 8},
    {ipv4(10, 0, 0, 0), 8},
    {ipv4(100, 64, 0, 0), 10},
    {ipv4(127, 0, 0, 0), 8},
    {ipv4(169, 254, 0, 0), 16},
    {ipv4(172, 16, 0, 0), 12},
    {ipv4(192, 0, 0, 0), 16},
    {ipv4(192, 168, 0, 0), 16},
    {ipv4(198, 18, 0, 0), 15},
    {ipv4(198, 51, 100, 0), 24},
    {ipv4(203, 0, 113, 0), 24},
    {ipv4(224, 0, 0, 0), 3},  // multicast, reserved and broadcast: 224.0.0.0 and above
}};

bool in_range(std::uint32_t address, const Range4& range) {
    const std::uint32_t mask = range.prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - range.prefix);
    return (address & mask) == (range.network & mask);
}

bool is_public_v4(const boost::asio::ip::address_v4& address) {
    const std::uint32_t value = address.to_uint();
    for (const Range4& range : kRefused4)
        if (in_range(value, range)) return false;
    return true;
}

bool is_public_v6(const boost::asio::ip::address_v6& address) {
    const auto bytes = address.to_bytes();
    if ((bytes[0] & 0xE0) != 0x20) return false;  // outside 2000::/3
    // 2001::/23 (IETF protocol assignments) and 2001:db8::/32 (documentation).
    if (bytes[0] == 0x20 && bytes[1] == 0x01 && (bytes[2] & 0xFE) == 0x00) return false;
    // Not covered by the /23 test, as 0x0D & 0xFE is 0x0C.
    if (bytes[0] == 0x20 && bytes[1] == 0x01 && bytes[2] == 0x0D && bytes[3] == 0xB8) return false;
    return true;
}

}  // namespace

bool is_public_address(const boost::asio::ip::address& address) {
    return address.is_v4() ? is_public_v4(address.to_v4()) : is_public_v6(address.to_v6());
}

}  // namespace vantrel::net
