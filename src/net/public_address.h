#pragma once
// Whether an address lies on the public internet: false for private,
// loopback, link-local, shared, documentation, benchmarking, multicast and
// reserved ranges, and for every IPv6 address outside global unicast
// (IPv4-mapped forms included).

#include <boost/asio/ip/address.hpp>

namespace vantrel::net {

bool is_public_address(const boost::asio::ip::address& address);

}  // namespace vantrel::net
