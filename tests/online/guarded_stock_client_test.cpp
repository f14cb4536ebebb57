// The guarded client against the HTTPS stand-in: the allow-list and the
// address check before any connection, redirects checked hop by hop, the
// provider statuses and the JSON limit, each case with the requests the
// stand-in saw.

#include "online/guarded_stock_client.h"

#include <future>

#include <gtest/gtest.h>

#include "net/test_seams.h"
#include "tests/support/https_stand_in.h"
#include "tests/support/scoped_env.h"

namespace vantrel::online {
namespace {

using namespace std::chrono_literals;
using testing::StandInAnswer;

constexpr const char* kApi = "api.pexels.com";
constexpr const char* kImages = "images.pexels.com";
constexpr const char* kAccessDenied = "资源平台拒绝访问：请检查 API Key、账户授权及下载权限";
constexpr const char* kNotAllowed = "资源地址不属于受支持的平台 HTTPS 地址";
constexpr const char* kNoLocation = "下载重定向缺少地址";

const std::string kProvider = "pexels";

// The value "key" is what the redirect table looks for to tell whether a hop received the caller's
// headers.
std::vector<net::HttpHeader> caller_headers() { return {{"Authorization", "key"}}; }

StandInAnswer redirect(std::string location, int status = 302) {
    return {.status = status, .headers = {{"Location", std::move(location)}}};
}

struct Outcome {
    std::optional<std::string> failure;  // the outermost message
    std::string body;
};

// The body read whole, or the outermost message of the failure.
Task<Outcome> get_and_read(std::string url, GuardedClientSettings settings) {
    // The url and the settings are parameters by value, so they live in the coroutine's frame
    // across suspensions and can be moved on from there.
    auto got = co_await guarded_stock_get(kProvider, std::move(url), caller_headers(), std::move(settings));
    if (!got.ok()) co_return Outcome{got.error().message()};
    net::HttpResponse response = std::move(got).value();
    Outcome outcome;
    for (;;) {
        // Three results are possible: an error, an empty optional at the end of the body, or bytes
        // to append. On an error the bytes read so far are dropped and just the message is
        // returned.
        auto chunk = co_await net::read_response_chunk(response);
        if (!chunk.ok()) co_return Outcome{chunk.error().message()};
        if (!chunk.value()) break;
        outcome.body += *chunk.value();
    }
    co_return outcome;
}

class GuardedStockClient : public ::testing::Test {
protected:
    void SetUp() override {
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
    }

    Outcome get(std::string url, GuardedClientSettings settings = {}) {
        return block_on(get_and_read(std::move(url), std::move(settings)));
    }

    Result<Json> json(std::string url) {
        // The url is passed as a parameter and not captured, because a coroutine's frame keeps its
        // parameters but not the captures of its lambda.
        return block_on([](std::string url) -> Task<Result<Json>> {
            co_return co_await fetch_stock_json(kProvider, std::move(url), caller_headers());
        }(std::move(url)));
    }

    std::vector<std::optional<std::string>> authorisations() const {
        std::vector<std::optional<std::string>> seen;
        for (const auto& request : server.requests()) seen.push_back(request.header("authorization"));
        return seen;
    }

    // The seams are built from the server, so it is declared first and destroyed last.
    testing::HttpsStandIn server{{kApi, kImages, "evil.example"}};
    testing::StandInSeams seams{server};
};

TEST_F(GuardedStockClient, RequestsAndRedirects) {
    struct Case {
        const char* name;
        // Host, request target and the answer given there.
        std::vector<std::tuple<std::string, std::string, StandInAnswer>> answers;
        std::string url;
        std::optional<std::string> failure;
        // Whether each request the stand-in saw carried the caller's authorisation.
        std::vector<bool> authorised;
    };
    const std::string api = std::string("https://") + kApi;
    std::vector<std::tuple<std::string, std::string, StandInAnswer>> chain_of_five, chain_of_six;
    // Both chains cover /r0 to /r5, six requests. In the first, /r5 answers after five redirects.
    // In the second, /r5 redirects once more to /r6, which needs no answer because the client must
    // give up before asking for it.
    for (int i = 0; i < 6; ++i) {
        chain_of_five.emplace_back(kApi, "/r" + std::to_string(i), i < 5 ? redirect("/r" + std::to_string(i + 1))
                                                                         : StandInAnswer{.body = "end"});
        chain_of_six.emplace_back(kApi, "/r" + std::to_string(i), redirect("/r" + std::to_string(i + 1)));
    }
    // The last column has one entry per request, so an empty list also says that nothing was sent,
    // and a single true in the foreign-redirect row says that the second hop never left. Headers
    // follow the origin: a relative target and an explicit :443 keep them, another allowed host
    // loses them. A 304 is treated as a redirect and fails for lack of a Location.
    const std::vector<Case> cases{
        {"plain http", {}, std::string("http://") + kApi + "/x", kNotAllowed, {}},
        {"port 8443", {}, api + ":8443/x", kNotAllowed, {}},
        {"foreign host", {}, "https://evil.example/x", kNotAllowed, {}},
        {"user information", {}, std::string("https://user@") + kApi + "/x", kNotAllowed, {}},
        {"success", {{kApi, "/ok?q=1", {.body = "fine"}}}, api + "/ok?q=1", std::nullopt, {true}},
        {"relative redirect keeps the headers",
         {{kApi, "/a", redirect("/b")}, {kApi, "/b", {.body = "b"}}}, api + "/a", std::nullopt, {true, true}},
        {"explicit port 443 is the same origin",
         {{kApi, "/a", redirect(api + ":443/b")}, {kApi, "/b", {.body = "b"}}}, api + "/a", std::nullopt,
         {true, true}},
        {"another allowed host gets no headers",
         {{kApi, "/a", redirect(std::string("https://") + kImages + "/p.jpg")}, {kImages, "/p.jpg", {.body = "jpg"}}},
         api + "/a", std::nullopt, {true, false}},
        {"a foreign redirect is never requested", {{kApi, "/a", redirect("https://evil.example/steal")}},
         api + "/a", kNotAllowed, {true}},
        {"five redirects then 200", chain_of_five, api + "/r0", std::nullopt, std::vector<bool>(6, true)},
        {"a sixth redirect", chain_of_six, api + "/r0", "下载重定向次数过多", std::vector<bool>(6, true)},
        {"304", {{kApi, "/a", {.status = 304}}}, api + "/a", kNoLocation, {true}},
        {"301 without Location", {{kApi, "/a", {.status = 301}}}, api + "/a", kNoLocation, {true}},
        {"non-ASCII Location", {{kApi, "/a", redirect("/caf\xC3\xA9")}}, api + "/a", kNoLocation, {true}},
        {"Location that does not resolve", {{kApi, "/a", redirect("https://[broken/")}}, api + "/a",
         "下载重定向地址无效", {true}},
        {"401", {{kApi, "/a", {.status = 401}}}, api + "/a", kAccessDenied, {true}},
        {"403", {{kApi, "/a", {.status = 403}}}, api + "/a", kAccessDenied, {true}},
        {"429", {{kApi, "/a", {.status = 429}}}, api + "/a", "资源平台请求额度已用完，请稍后重试", {true}},
        {"404", {{kApi, "/a", {.status = 404}}}, api + "/a", "资源平台返回 HTTP 404", {true}},
        {"500", {{kApi, "/a", {.status = 500}}}, api + "/a", "资源平台返回 HTTP 500", {true}},
        {"204 is a success", {{kApi, "/a", {.status = 204}}}, api + "/a", std::nullopt, {true}},
    };
    for (const Case& c : cases) {
        testing::HttpsStandIn fresh{{kApi, kImages, "evil.example"}};
        const testing::StandInSeams fresh_seams(fresh);
        for (const auto& [host, target, answer] : c.answers) fresh.answer(host, target, answer);
        // Stops at the response without reading the body, since the rows are about statuses and
        // hops.
        const Outcome outcome = block_on([](std::string url) -> Task<Outcome> {
            auto got = co_await guarded_stock_get(kProvider, std::move(url), caller_headers());
            if (!got.ok()) co_return Outcome{got.error().message()};
            co_return Outcome{};
        }(c.url));
        EXPECT_EQ(outcome.failure, c.failure) << c.name;
        std::vector<bool> authorised;
        for (const auto& request : fresh.requests()) {
            // Comparing an optional with a value gives false when it is empty, so a missing header
            // and a changed one both count as not authorised.
            authorised.push_back(request.header("authorization") == "key");
            // The client's own user agent goes out on each hop, even where the caller's headers
            // are left off.
            EXPECT_EQ(request.header("user-agent"), "Vantrel/0.10.15") << c.name;
        }
        EXPECT_EQ(authorised, c.authorised) << c.name;
    }
}

TEST_F(GuardedStockClient, OneNonPublicAddressRefusesTheHostBeforeAnyConnection) {
    const testing::ScopedEnv resolve("VANTREL_TEST_RESOLVE",
                                     std::string(kApi) + "=93.184.216.34,10.1.2.3;*=93.184.216.34");
    server.answer(kApi, "/a", {.body = "never"});
    EXPECT_EQ(get(std::string("https://") + kApi + "/a").failure, "资源服务解析到了非公网地址");
    // A redirect to such a host is refused as well.
    server.answer(kImages, "/a", redirect(std::string("https://") + kApi + "/a"));
    EXPECT_EQ(get(std::string("https://") + kImages + "/a").failure, "资源服务解析到了非公网地址");
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].host, kImages);
}

TEST_F(GuardedStockClient, LookupFailuresAndAStuckLookup) {
    const std::string url = std::string("https://") + kApi + "/a";
    GuardedClientSettings failing{.lookup = [](const std::string&) -> Result<std::vector<boost::asio::ip::address>> {
        return Error("Name or service not known");
    }};
    EXPECT_EQ(get(url, failing).failure, "无法解析资源服务");
    GuardedClientSettings empty{.lookup = [](const std::string&) -> Result<std::vector<boost::asio::ip::address>> {
        return std::vector<boost::asio::ip::address>{};
    }};
    // A lookup that succeeds with no address is refused with the message for non-public addresses,
    // not as a failed lookup.
    EXPECT_EQ(get(url, empty).failure, "资源服务解析到了非公网地址");

    // A lookup that never answers in time is given up, not waited for.
    auto release = std::make_shared<std::promise<void>>();
    // The lookup captures a copy of the shared future, so it can still be waiting on it after get
    // has returned.
    std::shared_future<void> released = release->get_future().share();
    GuardedClientSettings stuck{.lookup = [released](const std::string&) -> Result<std::vector<boost::asio::ip::address>> {
                                    released.wait();
                                    return std::vector{boost::asio::ip::make_address("93.184.216.34")};
                                },
                                .lookup_limit = 200ms};
    EXPECT_EQ(get(url, stuck).failure, "资源服务 DNS 超时");
    // The promise is still unset, so get came back while the lookup was blocked and not because it
    // had finished.
    EXPECT_EQ(released.wait_for(0s), std::future_status::timeout);
    // Releases the abandoned lookup, which would otherwise stay in its wait.
    release->set_value();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(GuardedStockClient, ConnectionFailuresAndTimeOuts) {
    const std::string url = std::string("https://") + kApi + "/a";
    server.answer(kApi, "/a", {.body = "x"});
    {
        const testing::ScopedEnv untrusted("VANTREL_TEST_CA_FILE", std::nullopt);
        EXPECT_EQ(get(url).failure, "资源服务连接失败或超时");
    }
    // Environment proxies are never used.
    {
        const testing::ScopedEnv proxy("https_proxy", "http://127.0.0.1:9");
        EXPECT_EQ(get(url).body, "x");
    }
    // The total time-out covers the body: a stalled body fails in the read.
    server.answer(kApi, "/stall", {.body = "0123456789", .stall_after = 4});
    const Outcome stalled = get(std::string("https://") + kApi + "/stall", {.total_timeout = 1500ms});
    ASSERT_TRUE(stalled.failure);
}

TEST_F(GuardedStockClient, JsonAnswers) {
    const std::string api = std::string("https://") + kApi;
    // The two quotes count towards the size, so size - 2 letters make a valid JSON string of
    // exactly size bytes. The size must be at least 2, or the unsigned subtraction wraps.
    const auto json_of_size = [](std::size_t size) { return "\"" + std::string(size - 2, 'a') + "\""; };
    struct Case {
        const char* name;
        StandInAnswer answer;
        std::optional<std::string> failure;
    };
    // 4194304 bytes, 4 MiB, is the largest body accepted. With a stated length the excess can be
    // seen in advance; without one the bytes have to be counted as they arrive. The announced row
    // has a body of two bytes and is refused for its stated length alone. The short body delivers
    // 5 of 100 bytes, which is a failed read and not invalid JSON.
    const std::vector<Case> cases{
        {"object", {.body = R"({"photos":[1,2]})"}, std::nullopt},
        {"empty 204", {.status = 204}, "资源平台返回了无效 JSON"},
        {"not JSON", {.body = "<html>"}, "资源平台返回了无效 JSON"},
        {"4 MiB stated", {.body = json_of_size(4194304)}, std::nullopt},
        {"4 MiB unstated", {.body = json_of_size(4194304), .state_length = false}, std::nullopt},
        {"one byte over, stated", {.body = json_of_size(4194305)}, "资源目录响应过大"},
        {"one byte over, unstated", {.body = json_of_size(4194305), .state_length = false}, "资源目录响应过大"},
        {"announced above the limit", {.body = "{}", .stated_length = 4194305}, "资源目录响应过大"},
        {"short body", {.body = "{\"a\":", .stated_length = 100}, "资源目录读取失败"},
        {"status failures pass unchanged", {.status = 429}, "资源平台请求额度已用完，请稍后重试"},
    };
    for (const Case& c : cases) {
        server.answer(kApi, "/json", c.answer);
        const Result<Json> parsed = json(api + "/json");
        if (c.failure) {
            // Asserted and not just expected, because the next line reads the error, which a
            // success doesn't have.
            ASSERT_FALSE(parsed.ok()) << c.name;
            EXPECT_EQ(parsed.error().message(), *c.failure) << c.name;
        } else {
            ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error().full_text();
        }
    }
    // The last row left a 429 on this target, so the object is set again before the parsed content
    // is checked.
    server.answer(kApi, "/json", {.body = R"({"photos":[1,2]})"});
    EXPECT_EQ(json(api + "/json").value()["photos"].size(), 2u);
}

}  // namespace
}  // namespace vantrel::online
