// The HTTP client against the HTTPS stand-in, reached through the test
// seams: what is sent, how the answer and its body arrive, and that a
// dropped or abandoned exchange closes its connection.

#include "net/http_client.h"

#include <gtest/gtest.h>

#include "net/test_seams.h"
#include "tests/support/https_stand_in.h"
#include "tests/support/scoped_env.h"

namespace vantrel::net {
namespace {

using namespace std::chrono_literals;

constexpr const char* kHost = "files.example.test";

// The stand-in's pattern byte at `offset` after an empty scripted body.
char pattern_at(std::uint64_t offset) { return static_cast<char>('a' + offset % 26); }

// Status and failure can both be set: an answer may begin well and its body then fail. A status of
// 0 with a failure means that no answer came.
struct Received {
    long status = 0;
    std::optional<std::uint64_t> length;
    std::vector<HttpHeader> headers;
    std::string body;
    std::optional<Error> failure;
    bool cut_short = false;
};

// Sends and reads the whole body.
Received exchange(HttpRequest request) {
    // The request is a parameter, not a capture, so the coroutine's own frame keeps it alive
    // across suspensions.
    return block_on([](HttpRequest request) -> Task<Received> {
        Received received;
        auto sent = co_await send_http_request(std::move(request));
        if (!sent.ok()) {
            received.failure = sent.error();
            co_return received;
        }
        HttpResponse response = std::move(sent).value();
        received.status = response.status();
        received.length = response.content_length();
        received.headers = response.headers();
        for (;;) {
            auto chunk = co_await read_response_chunk(response);
            if (!chunk.ok()) {
                received.failure = chunk.error();
                // Asked of the response right after the failed read, while it still exists. The
                // chunks gathered before the failure stay in the body, which the short-body and
                // time-out tests rely on.
                received.cut_short = body_cut_short(response);
                break;
            }
            // An empty optional is the regular end of the body, as opposed to an error.
            if (!chunk.value()) break;
            received.body += *chunk.value();
        }
        co_return received;
    }(std::move(request)));
}

HttpRequest get(std::string target) {
    return HttpRequest{.url = std::string("https://") + kHost + target, .user_agent = "Vantrel/test"};
}

class HttpClient : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
    }
    testing::HttpsStandIn server{{kHost, "other.example.test"}};
    // Declared after the server it refers to, so it is destroyed first. It is optional so that a
    // test can drop the routing early with reset().
    std::optional<testing::StandInSeams> seams{std::in_place, server};
};

// Spaces around the answer's header value are trimmed, so "  yes  " arrives as "yes". In the other
// direction an empty value must still be sent as a header: "x-empty" has to be present and empty,
// where an absent one would read as nullopt.
TEST_F(HttpClient, SendsTheRequestAsGivenAndReadsTheAnswer) {
    server.answer(kHost, "/items?q=1", {.status = 201, .headers = {{"X-Answer", "  yes  "}}, .body = "hello"});
    HttpRequest request = get("/items?q=1");
    request.method = "POST";
    request.body = R"({"a":1})";
    request.headers = {{"Authorization", "Bearer secret"}, {"X-Empty", ""}};
    const Received received = exchange(request);

    ASSERT_FALSE(received.failure) << received.failure->full_text();
    EXPECT_EQ(received.status, 201);
    EXPECT_EQ(received.length, 5u);
    EXPECT_EQ(received.body, "hello");
    const auto answer_field = std::find_if(received.headers.begin(), received.headers.end(),
                                           [](const HttpHeader& h) { return h.name == "X-Answer"; });
    ASSERT_NE(answer_field, received.headers.end());
    EXPECT_EQ(answer_field->value, "yes");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].host, kHost);
    EXPECT_EQ(requests[0].body, R"({"a":1})");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer secret");
    EXPECT_EQ(requests[0].header("x-empty"), "");
    EXPECT_EQ(requests[0].header("user-agent"), "Vantrel/test");
    // Nothing the caller did not ask for.
    EXPECT_EQ(requests[0].header("content-type"), std::nullopt);
    EXPECT_EQ(requests[0].header("expect"), std::nullopt);
}

// "/new" has an answer ready, so a client that followed the redirect would return 200 and leave
// two requests. The 302 and the single request show that following is left to the caller.
TEST_F(HttpClient, RedirectsComeBackAsTheyAre) {
    server.answer(kHost, "/old", {.status = 302, .headers = {{"Location", "/new"}}});
    server.answer(kHost, "/new", {.body = "moved"});
    const Received received = exchange(get("/old"));
    ASSERT_FALSE(received.failure);
    EXPECT_EQ(received.status, 302);
    EXPECT_EQ(server.requests().size(), 1u);
}

// Without a stated length the result is nullopt, not 0, and the body still arrives whole. A 204
// answer has no body, and reading it must end normally instead of failing.
TEST_F(HttpClient, StatedAndUnstatedLengths) {
    server.answer(kHost, "/stated", {.body = "abc"});
    server.answer(kHost, "/unstated", {.body = "abcdef", .state_length = false});
    server.answer(kHost, "/empty", {.status = 204, .body = ""});
    EXPECT_EQ(exchange(get("/stated")).length, 3u);
    const Received unstated = exchange(get("/unstated"));
    EXPECT_EQ(unstated.length, std::nullopt);
    EXPECT_EQ(unstated.body, "abcdef");
    const Received empty = exchange(get("/empty"));
    ASSERT_FALSE(empty.failure);
    EXPECT_EQ(empty.status, 204);
    EXPECT_EQ(empty.body, "");
}

TEST_F(HttpClient, AShortBodyIsAFailureOfTheBody) {
    // Ten bytes are promised and five sent. The five are delivered first and the failure comes
    // from a later read, so status and partial body are kept.
    server.answer(kHost, "/short", {.body = "12345", .stated_length = 10});
    const Received received = exchange(get("/short"));
    EXPECT_EQ(received.status, 200);
    EXPECT_EQ(received.body, "12345");
    ASSERT_TRUE(received.failure);
    EXPECT_TRUE(received.cut_short);
}

// A line break in a value would end the header and start another one, here X-Evil. Other control
// characters are refused as well.
TEST_F(HttpClient, AHeaderValueWithALineBreakSendsNothing) {
    for (const std::string value : {"tok\r\nX-Evil: 1", "tok\nX-Evil: 1", "tok\x01", "tok\x7f"}) {
        HttpRequest request = get("/items");
        request.headers = {{"Authorization", "Bearer " + value}};
        const Received received = exchange(request);
        ASSERT_TRUE(received.failure);
        // Header values may hold credentials, so the error must not quote them, as errors can end
        // up in logs.
        EXPECT_EQ(received.failure->full_text().find("tok"), std::string::npos) << "the value is not repeated";
    }
    // This has to come before the tab request, which does reach the server.
    EXPECT_TRUE(server.requests().empty());
    HttpRequest tabbed = get("/items");
    tabbed.headers = {{"X-Tabbed", "a\tb"}};
    EXPECT_FALSE(exchange(tabbed).failure) << "a tab is allowed";
}

// The reader sleeps before each read, so the transfer has to pause and resume many times over 12
// MiB. No byte may be lost, repeated or reordered by that.
TEST_F(HttpClient, ALargeBodyArrivesWholeThroughASlowReader) {
    constexpr std::uint64_t kSize = 12ull << 20;  // several times what is held for a reader
    server.answer(kHost, "/large", {.generated_bytes = kSize});
    const auto outcome = block_on([]() -> Task<Result<std::uint64_t>> {
        auto sent = co_await send_http_request(get("/large"));
        HttpResponse response = CO_TRY(std::move(sent));
        std::uint64_t offset = 0;
        for (;;) {
            co_await sleep_for(2ms);  // lets the transfer fill its buffer and pause
            auto read = co_await read_response_chunk(response);
            auto chunk = CO_TRY(std::move(read));
            if (!chunk) break;
            // The offset counts over all chunks, so the check does not depend on where chunks are
            // cut: byte 26 is "a" again whichever chunk holds it. A gap of a multiple of 26 bytes
            // would keep the letters aligned; the final comparison with kSize catches it.
            for (std::size_t i = 0; i < chunk->size(); ++i)
                if ((*chunk)[i] != pattern_at(offset + i)) co_return Error("wrong byte at " + std::to_string(offset + i));
            offset += chunk->size();
        }
        co_return offset;
    }());
    ASSERT_TRUE(outcome.ok()) << outcome.error().full_text();
    EXPECT_EQ(outcome.value(), kSize);
}

// The response is destroyed when the coroutine returns after one chunk. At 256 MiB the body is far
// too large to have been sent by then, so a complete answer would mean that the transfer ran on
// without a reader.
TEST_F(HttpClient, DroppingAResponseMidBodyClosesTheConnection) {
    server.answer(kHost, "/big", {.generated_bytes = 256ull << 20});
    const auto first = block_on([]() -> Task<Result<std::size_t>> {
        auto sent = co_await send_http_request(get("/big"));
        HttpResponse response = CO_TRY(std::move(sent));
        auto read = co_await read_response_chunk(response);
        auto chunk = CO_TRY(std::move(read));
        co_return chunk ? chunk->size() : 0;
    }());
    ASSERT_TRUE(first.ok()) << first.error().full_text();
    // The server notices the close on its own time, so the test waits for it before looking at the
    // record; the 20 seconds are only an upper bound.
    ASSERT_TRUE(server.wait_for_closes(1, 20s));
    const auto closes = server.closes();
    EXPECT_FALSE(closes[0].answer_complete);
    EXPECT_LT(closes[0].body_bytes_sent, 256ull << 20);
}

TEST_F(HttpClient, AnAbandonedReadClosesTheConnection) {
    server.answer(kHost, "/stall", {.body = std::string(100, 'x'), .stall_after = 10});
    const auto outcome = block_on([]() -> Task<Result<bool>> {
        auto sent = co_await send_http_request(get("/stall"));
        HttpResponse response = CO_TRY(std::move(sent));
        std::string received;
        // All ten bytes sent before the stall are read first, in however many chunks. Otherwise
        // the raced read could return at once with data and win.
        while (received.size() < 10) {
            auto read = co_await read_response_chunk(response);
            auto chunk = CO_TRY(std::move(read));
            if (!chunk) co_return Error("ended early");
            received += *chunk;
        }
        // The stalled read is given up; the response stays usable.
        auto raced = co_await race_cancellable(read_response_chunk(response), sleep_for(100ms));
        // An empty result means that the sleep won and the read was cancelled. The response then
        // goes out of scope, which is what closes the connection.
        co_return !raced.has_value();
    }());
    ASSERT_TRUE(outcome.ok()) << outcome.error().full_text();
    EXPECT_TRUE(outcome.value());
    ASSERT_TRUE(server.wait_for_closes(1, 20s));
    EXPECT_FALSE(server.closes()[0].answer_complete);
}

// Headers and ten bytes arrive at once, then nothing more, so only a limit that runs on through
// the body can end this. The 10-second bound leaves room for a slow machine while still proving
// that the 2 seconds took effect.
TEST_F(HttpClient, TheTotalTimeOutCoversTheBody) {
    server.answer(kHost, "/stall", {.body = std::string(100, 'x'), .stall_after = 10});
    HttpRequest request = get("/stall");
    request.total_timeout = 2s;
    const auto started = std::chrono::steady_clock::now();
    const Received received = exchange(request);
    EXPECT_EQ(received.status, 200);
    EXPECT_EQ(received.body, std::string(10, 'x'));
    ASSERT_TRUE(received.failure);
    EXPECT_FALSE(received.cut_short) << "a body that stopped coming is not one that ended";
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

// The reader sleeps for 3 seconds, past the limit of 2, so the time runs out while the transfer is
// paused. Chunks already held may still be read; the loop goes on until the error appears.
TEST_F(HttpClient, TheTotalTimeOutHoldsForAReaderThatStopsReading) {
    server.answer(kHost, "/large", {.generated_bytes = 64ull << 20});
    HttpRequest request = get("/large");
    request.total_timeout = 2s;
    const auto outcome = block_on([](HttpRequest request) -> Task<Result<void>> {
        auto sent = co_await send_http_request(std::move(request));
        HttpResponse response = CO_TRY(std::move(sent));
        co_await sleep_for(3s);  // the transfer pauses with its buffer full
        for (;;) {
            auto read = co_await read_response_chunk(response);
            auto chunk = CO_TRY(std::move(read));
            if (!chunk) co_return Error("the whole body arrived");
        }
    }(request));
    EXPECT_FALSE(outcome.ok());
    // The coroutine's own error also makes the outcome a failure, so its message has to be ruled
    // out to know that the time-out was the cause.
    EXPECT_NE(outcome.error().message(), "the whole body arrived");
}

TEST_F(HttpClient, AnUntrustedServerIsRefused) {
    const testing::ScopedEnv no_ca("VANTREL_TEST_CA_FILE", std::nullopt);
    server.answer(kHost, "/", {.body = "x"});
    const Received received = exchange(get("/"));
    ASSERT_TRUE(received.failure);
    EXPECT_TRUE(server.requests().empty());
}

// The proxy variable points at a local port where no proxy is expected. The first request succeeds
// only because the variable is ignored by default; the second asks for it and must fail instead of
// falling back to a direct connection.
TEST_F(HttpClient, ProxiesOnlyWhenAsked) {
    const testing::ScopedEnv proxy("https_proxy", "http://127.0.0.1:9");
    // An exemption inherited from the environment could let the host bypass the proxy, and the
    // second request would then succeed.
    const testing::ScopedEnv no_proxy("no_proxy", std::nullopt);
    server.answer(kHost, "/", {.body = "direct"});
    const Received direct = exchange(get("/"));
    ASSERT_FALSE(direct.failure) << direct.failure->full_text();
    EXPECT_EQ(direct.body, "direct");

    HttpRequest through_proxy = get("/");
    through_proxy.proxy = ProxyMode::environment;
    const Received proxied = exchange(through_proxy);
    ASSERT_TRUE(proxied.failure);
    // Still the one direct request, so the proxied one did not reach the server by another way.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpClient, WhileASeamIsSetNothingLeavesLoopback) {
    seams.reset();
    const testing::ScopedEnv ca("VANTREL_TEST_CA_FILE", server.ca_file().string());
    // A documentation address: never reachable, so only a refusal ends this quickly.
    HttpRequest request{.url = "https://192.0.2.1/", .connect_timeout = 20s};
    const auto started = std::chrono::steady_clock::now();
    const Received received = exchange(request);
    ASSERT_TRUE(received.failure);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST_F(HttpClient, APinnedHostConnectsOnlyToItsAddresses) {
    seams.reset();
    const testing::ScopedEnv ca("VANTREL_TEST_CA_FILE", server.ca_file().string());
    server.answer(kHost, "/pinned", {.body = "pinned"});
    HttpRequest request = get("/pinned");
    // Replaces the URL from get(), since the server's port now has to be named. The pin carries
    // the same host and port, and the host name stays in the URL.
    request.url = std::string("https://") + kHost + ":" + std::to_string(server.port()) + "/pinned";
    request.pins = {{kHost, server.port(), {"127.0.0.1"}}};
    const Received received = exchange(request);
    ASSERT_FALSE(received.failure) << received.failure->full_text();
    EXPECT_EQ(received.body, "pinned");
}

}  // namespace
}  // namespace vantrel::net
