#pragma once
// What one HTTP exchange asks for. Nothing is implied: no redirect is ever
// followed, no proxy is used unless asked for, and a zero total time-out
// means none.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::net {

struct HttpHeader {
    std::string name;
    std::string value;
};

enum class ProxyMode {
    none,         // connect directly, whatever the environment says
    environment,  // https_proxy, http_proxy, all_proxy and no_proxy of the environment
};

// Connections to host:port go to these addresses and nowhere else; no name
// resolution happens for that host.
struct HostPin {
    std::string host;
    int port = 443;
    std::vector<std::string> addresses;  // numeric IPv4 or IPv6 addresses
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<HttpHeader> headers;
    std::optional<std::string> body;
    std::chrono::milliseconds connect_timeout{10'000};
    // From the start of the exchange until the last byte of the body.
    std::chrono::milliseconds total_timeout{0};
    ProxyMode proxy = ProxyMode::none;
    std::vector<HostPin> pins;
    std::string user_agent;
    // Fails a transfer that stays below this many bytes a second for the
    // window; zero bytes means no such limit.
    long low_speed_bytes_per_second = 0;
    std::chrono::seconds low_speed_window{0};
};

}  // namespace vantrel::net
