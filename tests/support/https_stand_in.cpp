/*
 * Runs a scripted HTTPS server on one background thread. The constructor makes the certificates,
 * binds a loopback port and starts the thread; there accept_loop starts a serve coroutine for each
 * connection, which reads requests, finds a handler with find_route and sends the result with
 * send_answer. Test threads add routes and read the logs while the server runs, so those are
 * shared under State's mutex, and the condition variable wakes a test that waits for closed
 * connections.
 */
#include "tests/support/https_stand_in.h"

#include <algorithm>
#include <cstring>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "base/ascii_case.h"
#include "tests/support/test_certificates.h"

namespace vantrel::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Stream = beast::ssl_stream<beast::tcp_stream>;

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;
// Replaces the parser's default limit for request bodies, which is 1 MiB, so that larger uploads
// can be read.
constexpr std::uint64_t kRequestBodyLimit = 256ull << 20;
// Operations return their error code as the first tuple element instead of throwing, so a lost
// connection is an ordinary result for the coroutines below.
constexpr auto tuple_awaitable = asio::as_tuple(asio::use_awaitable);

std::string lower(std::string_view text) { return ascii_lowercase(text); }

// The port is cut at the first colon, except in a bracketed IPv6 address, which has colons of its
// own: "API.test:8443" gives "api.test" and "[::1]:8443" gives "[::1]". Without a colon the whole
// name stays.
std::string host_without_port(std::string_view host) {
    if (host.starts_with("[")) return lower(host.substr(0, host.find(']') + 1));
    return lower(host.substr(0, host.find(':')));
}

// The answer's body bytes from `offset`: its own text, then a pattern of
// the letters a to z by position.
void fill_piece(const StandInAnswer& answer, std::uint64_t offset, std::size_t length, std::string& piece) {
    static const std::string pattern = [] {
        // The 26 extra letters let a full-length copy start at any letter: the latest start is 25,
        // and 25 + 65536 stays within the 65562 letters.
        std::string letters(kPieceBytes + 26, 'a');
        for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = static_cast<char>('a' + i % 26);
        return letters;
    }();
    piece.resize(length);
    std::size_t done = 0;
    while (done < length && offset + done < answer.body.size()) {
        piece[done] = answer.body[offset + done];
        ++done;
    }
    // The letter depends on the position in the whole answer, not in the piece, so the bytes are
    // the same however the body is cut up. With the body "hello", offset 3 and length 4 give "lo"
    // and then "fg", the letters for positions 5 and 6.
    while (done < length) {
        // A large trickle_bytes can make a piece longer than the pattern, which then takes several
        // copies.
        const std::size_t run = std::min(length - done, kPieceBytes);
        std::memcpy(piece.data() + done, pattern.data() + (offset + done) % 26, run);
        done += run;
    }
}

}  // namespace

std::optional<std::string> StandInRequest::header(std::string_view name) const {
    const std::string wanted = lower(name);
    for (const auto& [field, value] : headers)
        if (lower(field) == wanted) return value;
    return std::nullopt;
}

// Shared between the server thread, which runs io, and the test's threads. The mutex guards
// routes, requests, closes and next_connection; hosts, tls and port are set before the thread
// starts and are just read afterwards. The acceptor needs io for its whole life and is therefore
// declared after it.
struct HttpsStandIn::State {
    std::vector<std::string> hosts;
    TempDir folder;
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    tcp::acceptor acceptor{io};
    int port = 0;
    std::thread thread;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    std::vector<StandInRequest> requests;
    std::vector<StandInClose> closes;
    // Starts at 1, so the default 0 in StandInRequest and StandInClose belongs to no connection.
    std::uint64_t next_connection = 1;

    // The exact target first, then its path without the query; the host's
    // own scripts before those for any host.
    Handler find_route(const std::string& host, const std::string& target) {
        const std::lock_guard lock(mutex);
        const std::string path = target.substr(0, target.find('?'));
        // For host a.test and target /v1?q=1 the order is a.test with /v1?q=1, a.test with /v1, *
        // with /v1?q=1, * with /v1. A host's path-only script therefore wins over an exact target
        // scripted for any host. The handler is returned as a copy, so it can run after the lock
        // is released.
        for (const std::string& wanted_host : {host, std::string("*")})
            for (const std::string& wanted_target : {target, path})
                if (auto found = routes.find({wanted_host, wanted_target}); found != routes.end()) return found->second;
        return {};
    }

    void log_request(StandInRequest request) {
        const std::lock_guard lock(mutex);
        requests.push_back(std::move(request));
        changed.notify_all();
    }

    void log_close(StandInClose close) {
        const std::lock_guard lock(mutex);
        closes.push_back(close);
        changed.notify_all();
    }

    asio::awaitable<void> accept_loop() {
        for (;;) {
            auto [error, socket] = co_await acceptor.async_accept(tuple_awaitable);
            if (error) co_return;
            std::uint64_t id = 0;
            {
                const std::lock_guard lock(mutex);
                id = next_connection++;
            }
            // Detached, so the loop goes back to accepting at once and several connections take
            // turns on the one thread.
            asio::co_spawn(io, serve(std::move(socket), id), asio::detached);
        }
    }

    static std::string head_of(const StandInAnswer& answer, std::uint64_t body_size) {
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                           std::string(http::obsolete_reason(static_cast<http::status>(answer.status))) + "\r\n";
        for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
        // The stated length is sent as scripted, whatever the body holds: 5 body bytes with
        // stated_length 100 announce 100.
        if (answer.state_length) head += "Content-Length: " + std::to_string(answer.stated_length.value_or(body_size)) + "\r\n";
        else head += "Connection: close\r\n";
        return head + "\r\n";
    }

    // Sends the answer; false when the connection is to end afterwards.
    asio::awaitable<bool> send_answer(Stream& stream, const StandInAnswer& answer, StandInClose& record) {
        const std::uint64_t body_size = answer.body.size() + answer.generated_bytes;
        // One record serves all answers on a connection, so it is reset here and ends up
        // describing the last one.
        record.body_bytes_sent = 0;
        record.answer_complete = false;
        if (auto [error, sent] = co_await asio::async_write(stream, asio::buffer(head_of(answer, body_size)),
                                                             tuple_awaitable);
            error)
            co_return false;
        // Capped at the body's size: stall_after 10 with a body of 4 bytes sends 4 and then holds.
        const std::uint64_t to_send = answer.stall_after ? std::min(*answer.stall_after, body_size) : body_size;
        // At least one byte at a time, since pieces of 0 bytes would never bring the sending loop
        // to its end.
        const std::size_t piece_bytes = answer.trickle_pause.count() > 0 ? std::max<std::size_t>(answer.trickle_bytes, 1)
                                                                         : kPieceBytes;
        asio::steady_timer pause(io);
        std::string piece;
        while (record.body_bytes_sent < to_send) {
            const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(piece_bytes, to_send - record.body_bytes_sent));
            fill_piece(answer, record.body_bytes_sent, length, piece);
            auto [error, sent] = co_await asio::async_write(stream, asio::buffer(piece), tuple_awaitable);
            // body_bytes_sent then leaves out the failed piece, even if part of it went out.
            if (error) co_return false;
            record.body_bytes_sent += sent;
            // No pause follows the last piece: 5 bytes in pieces of 2 go out as 2, 2 and 1 with
            // two pauses.
            if (answer.trickle_pause.count() > 0 && record.body_bytes_sent < to_send) {
                pause.expires_after(answer.trickle_pause);
                co_await pause.async_wait(tuple_awaitable);
            }
        }
        if (answer.stall_after) {
            // Held open until the client goes away (or the server stops).
            char byte = 0;
            for (;;) {
                // Reading is how the client's departure is noticed; bytes that do arrive are
                // dropped. The answer stays recorded as incomplete.
                auto [error, read] = co_await stream.async_read_some(asio::buffer(&byte, 1), tuple_awaitable);
                if (error) co_return false;
            }
        }
        record.answer_complete = body_size == answer.stated_length.value_or(body_size);
        // The connection is kept when the client can tell where the body ended. After a body
        // shorter than its stated length, or one without a length, the close has to mark the end.
        co_return answer.state_length && record.answer_complete;
    }

    asio::awaitable<void> serve(tcp::socket socket, std::uint64_t id) {
        Stream stream(std::move(socket), tls);
        StandInClose record{id, 0, false};
        // A failed handshake skips to the close below and is logged there with 0 bytes, so a
        // client that rejects the certificate still appears in closes().
        if (auto [error] = co_await stream.async_handshake(asio::ssl::stream_base::server, tuple_awaitable); !error) {
            // Kept across requests, because a read may already have taken in bytes of the next
            // one; the parser handles a single message and is made anew each time.
            beast::flat_buffer buffer;
            for (;;) {
                http::request_parser<http::string_body> parser;
                parser.body_limit(kRequestBodyLimit);
                auto [error, read] = co_await http::async_read(stream, buffer, parser, tuple_awaitable);
                if (error) break;
                const auto& message = parser.get();
                StandInRequest request{.connection = id,
                                       .host = host_without_port(message[http::field::host]),
                                       .method = std::string(message.method_string()),
                                       .target = std::string(message.target()),
                                       .body = message.body()};
                for (const auto& field : message) request.headers.emplace_back(field.name_string(), field.value());
                const Handler handler = find_route(request.host, request.target);
                // Logged before the answer is made, so a client that has its answer can rely on
                // finding the request in requests().
                log_request(request);
                // The handler runs without the lock, so it may itself call route() or requests().
                // It runs on the server's single thread, so a handler that blocks holds up the
                // other connections too.
                const StandInAnswer answer = handler ? handler(request) : StandInAnswer{404, {}, "no answer scripted"};
                const bool keep = co_await send_answer(stream, answer, record);
                if (!keep || !message.keep_alive()) break;
            }
        }
        // Errors are ignored because the client may be gone already. The close is logged after the
        // socket is closed, so a test woken by wait_for_closes knows the connection has really
        // ended.
        beast::error_code ignored;
        beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(stream).socket().close(ignored);
        log_close(record);
    }
};

HttpsStandIn::HttpsStandIn(std::vector<std::string> hosts) : state_(std::make_unique<State>()) {
    State& state = *state_;
    for (std::string& host : hosts) host = lower(host);
    state.hosts = std::move(hosts);
    const TestCertificates certificates = make_test_certificates(state.hosts);
    std::ofstream(state.folder.path() / "ca.pem") << certificates.ca_pem;
    state.tls.use_certificate_chain(asio::buffer(certificates.server_cert_pem));
    state.tls.use_private_key(asio::buffer(certificates.server_key_pem), asio::ssl::context::pem);
    // Port 0 lets the system pick a free port, which is read back after binding; servers in
    // parallel tests do not collide.
    const tcp::endpoint loopback(asio::ip::make_address("127.0.0.1"), 0);
    state.acceptor.open(loopback.protocol());
    state.acceptor.set_option(tcp::acceptor::reuse_address(true));
    state.acceptor.bind(loopback);
    state.acceptor.listen();
    state.port = state.acceptor.local_endpoint().port();
    // Queued before the thread starts, since run() returns at once when it finds no work. Clients
    // can connect as soon as the constructor is done, because the socket is already listening.
    asio::co_spawn(state.io, state.accept_loop(), asio::detached);
    state.thread = std::thread([&state] { state.io.run(); });
}

// stop() makes run() return without waiting for open connections, so a stalled answer does not
// block the destructor, though a handler in progress is waited for. The join must come before
// State is destroyed, as the thread uses it.
HttpsStandIn::~HttpsStandIn() {
    state_->io.stop();
    state_->thread.join();
}

int HttpsStandIn::port() const { return state_->port; }

const std::vector<std::string>& HttpsStandIn::hosts() const { return state_->hosts; }

std::filesystem::path HttpsStandIn::ca_file() const { return state_->folder.path() / "ca.pem"; }

void HttpsStandIn::answer(std::string host, std::string target, StandInAnswer answer) {
    route(std::move(host), std::move(target), [answer = std::move(answer)](const StandInRequest&) { return answer; });
}

void HttpsStandIn::route(std::string host, std::string target, Handler handler) {
    const std::lock_guard lock(state_->mutex);
    // Safe to do while the server runs: a request that has already found its handler keeps its own
    // copy. The host is stored in lower case to match the form find_route is given.
    state_->routes[{lower(host), std::move(target)}] = std::move(handler);
}

std::vector<StandInRequest> HttpsStandIn::requests() const {
    const std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<StandInClose> HttpsStandIn::closes() const {
    const std::lock_guard lock(state_->mutex);
    return state_->closes;
}

bool HttpsStandIn::wait_for_closes(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    // Counts closes since the server began, not since this call: after waiting for 1, a test that
    // expects one more must wait for 2. Returns false if the time runs out first.
    return state_->changed.wait_for(lock, timeout, [&] { return state_->closes.size() >= count; });
}

std::vector<std::pair<std::string, std::string>> HttpsStandIn::seam_environment() const {
    // An empty host and port in a connect-to entry match every request.
    const std::string port = std::to_string(state_->port);
    return {{"VANTREL_TEST_CONNECT_TO", "::127.0.0.1:" + port},
            {"VANTREL_TEST_RESOLVE", "*=93.184.216.34"},
            {"VANTREL_TEST_CA_FILE", ca_file().string()}};
}

StandInSeams::StandInSeams(const HttpsStandIn& server) {
    for (auto& [name, value] : server.seam_environment())
        variables_.push_back(std::make_unique<ScopedEnv>(name, value));
}

}  // namespace vantrel::testing
