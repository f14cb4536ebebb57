// Following redirects for the callers that do (the model download): each hop
// resolved against the one before, headers kept only within one origin.

#include "net/redirects.h"

#include <gtest/gtest.h>

#include "net/test_seams.h"
#include "tests/support/https_stand_in.h"

namespace vantrel::net {
namespace {

class Redirects : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
    }
    // Gives the status of the final answer, or the error when following failed. Every call sends
    // an Authorization header, so a test can see at which hop it is dropped.
    Result<long> follow(const std::string& url, int max_redirects) {
        return block_on([](HttpRequest request, int max) -> Task<Result<long>> {
            auto sent = co_await send_following_redirects(std::move(request), max);
            const HttpResponse response = CO_TRY(std::move(sent));
            co_return response.status();
        }(HttpRequest{.url = url, .headers = {{"Authorization", "secret"}}}, max_redirects));
    }
    testing::HttpsStandIn server{{"a.example.test", "b.example.test"}};
    // Refers to the server, so it must be declared after it and destroyed before it.
    testing::StandInSeams seams{server};
};

// "next" is relative and resolves against "/start" to "/next" on the same host, where the header
// is kept. The second hop leads to another host, so the header must be gone there.
TEST_F(Redirects, HopsResolveAndHeadersStayWithinTheOrigin) {
    server.answer("a.example.test", "/start", {.status = 302, .headers = {{"Location", "next"}}});
    server.answer("a.example.test", "/next", {.status = 307, .headers = {{"Location", "https://b.example.test/end"}}});
    server.answer("b.example.test", "/end", {.status = 200, .body = "done"});
    const Result<long> status = follow("https://a.example.test/start", 5);
    ASSERT_TRUE(status.ok()) << status.error().full_text();
    EXPECT_EQ(status.value(), 200);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].target, "/next");
    EXPECT_EQ(requests[1].header("authorization"), "secret");
    EXPECT_EQ(requests[2].host, "b.example.test");
    EXPECT_EQ(requests[2].header("authorization"), std::nullopt);
}

// A 302 without a Location and a 304 with one are both final answers. value_or(0) turns an error
// into a status that matches neither.
TEST_F(Redirects, TheLastAnswerComesBackAndTooManyFail) {
    server.answer("a.example.test", "/loop", {.status = 301, .headers = {{"Location", "/loop"}}});
    server.answer("a.example.test", "/bare", {.status = 302});
    server.answer("a.example.test", "/not-modified", {.status = 304, .headers = {{"Location", "/loop"}}});
    EXPECT_EQ(follow("https://a.example.test/bare", 5).value_or(0), 302);
    EXPECT_EQ(follow("https://a.example.test/not-modified", 5).value_or(0), 304);
    // The two calls above have already left requests, so only the difference counts. A limit of 3
    // allows the first request plus three hops, which makes 4; the next redirect is then an error,
    // not a returned 301.
    const std::size_t before = server.requests().size();
    EXPECT_FALSE(follow("https://a.example.test/loop", 3).ok());
    EXPECT_EQ(server.requests().size() - before, 4u);
}

}  // namespace
}  // namespace vantrel::net
