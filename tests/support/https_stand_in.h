#pragma once
// An HTTPS server on 127.0.0.1 that stands in for outside services (stock
// providers, the cloud, update servers) in tests. It makes a throw-away CA
// and a certificate for the hosts it is given, answers what the test
// scripted per host and target, and logs every request and every closed
// connection.
//
//   testing::HttpsStandIn server({"api.pexels.com"});
//   server.answer("api.pexels.com", "/v1/search?query=cat", {.status = 200, .body = R"({"photos":[]})"});
//   const testing::StandInSeams seams(server);   // the HTTP layer now reaches it
//   ... run the code under test against "https://api.pexels.com/v1/search?query=cat" ...
//   EXPECT_EQ(server.requests().at(0).header("authorization"), "key");
//
// StandInSeams sets the HTTP layer's test seams for its lifetime: every
// request connects to the stand-in (TLS still checks the host's name), the
// guarded lookup resolves any host to the public 93.184.216.34, and the
// stand-in's CA is trusted. They exist only in builds with
// VANTREL_TEST_HOOKS (net::test_seams_built()). An answer may state a
// length it does not send, send none, stall after some bytes, or trickle.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

struct StandInAnswer {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // After `body`, this many more bytes of a repeating pattern (large bodies).
    std::uint64_t generated_bytes = 0;
    // Content-Length: the body's size when true and `stated_length` is unset,
    // `stated_length` when set (a short body when it is larger); with false
    // the body ends with the connection.
    bool state_length = true;
    std::optional<std::uint64_t> stated_length;
    // Sends this many body bytes, then holds the connection until the client
    // closes it or the server stops.
    std::optional<std::uint64_t> stall_after;
    // Sends the body in pieces of `trickle_bytes` with this pause between them.
    std::chrono::milliseconds trickle_pause{0};
    std::size_t trickle_bytes = 1;
};

struct StandInRequest {
    std::uint64_t connection = 0;
    std::string host;  // the Host field, lower case, without a port
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The first field of that name (without case), or nullopt.
    std::optional<std::string> header(std::string_view name) const;
};

struct StandInClose {
    std::uint64_t connection = 0;
    std::uint64_t body_bytes_sent = 0;  // of the last answer on it
    bool answer_complete = false;       // that answer's body was sent in full
};

class HttpsStandIn {
public:
    using Handler = std::function<StandInAnswer(const StandInRequest&)>;

    explicit HttpsStandIn(std::vector<std::string> hosts);
    ~HttpsStandIn();
    HttpsStandIn(const HttpsStandIn&) = delete;
    HttpsStandIn& operator=(const HttpsStandIn&) = delete;

    int port() const;
    const std::vector<std::string>& hosts() const;
    // The PEM file of the stand-in's CA.
    std::filesystem::path ca_file() const;

    // The answer for a host ("*" for any) and a target: the path and query
    // as sent, or a path alone, which answers it with any query. A later
    // script for the same pair replaces the earlier one; unscripted requests
    // get 404.
    void answer(std::string host, std::string target, StandInAnswer answer);
    void route(std::string host, std::string target, Handler handler);

    std::vector<StandInRequest> requests() const;
    std::vector<StandInClose> closes() const;
    // Waits up to `timeout` for `count` closed connections.
    bool wait_for_closes(std::size_t count, std::chrono::milliseconds timeout) const;

    // The variables StandInSeams sets, as name and value.
    std::vector<std::pair<std::string, std::string>> seam_environment() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The stand-in's seams in the environment for this object's lifetime.
class StandInSeams {
public:
    explicit StandInSeams(const HttpsStandIn& server);

private:
    std::vector<std::unique_ptr<ScopedEnv>> variables_;
};

}  // namespace vantrel::testing
