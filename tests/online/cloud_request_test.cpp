// The request envelope against the cloud stand-in: which answers are a
// success, the messages of the others, and that a request needing the token
// without a login sends nothing. No failure message holds the token, and no
// token adds header fields of its own.

#include "online/cloud_request.h"

#include <fstream>

#include <gtest/gtest.h>

#include "net/test_seams.h"
#include "online/cloud_address.h"
#include "online/cloud_credentials.h"
#include "online/cloud_http.h"
#include "online/login_session_files.h"
#include "tests/support/online/cloud_test_ground.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;

using testing::StandInAnswer;

// Takes the body as raw text and not as a Json value, so that a case can send exactly 0.0, or a
// body of the wrong shape.
StandInAnswer status_json_answer(int status, std::string body) {
    return {.status = status, .headers = {{"Content-Type", "application/json"}}, .body = std::move(body)};
}

// Sends requests through the real client to a test server that answers for the default cloud host.
// Tests register an answer per path and then read back what arrived.
class CloudRequest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
    }

    // All values enter the coroutine as parameters, so they are held in its frame while the
    // request is under way. By default no token is asked for, which keeps the envelope tests
    // independent of any login.
    Result<Json> send(std::string path, CloudToken token = CloudToken::none, Json body = Json::object()) {
        return block_on([](Json body, std::string path, CloudToken token) -> Task<Result<Json>> {
            co_return co_await send_cloud_request(std::move(body), std::string(default_cloud_address()),
                                                  std::move(path), token);
        }(std::move(body), std::move(path), token));
    }

    testing::CloudTestGround ground;
    testing::HttpsStandIn& server = ground.server;
    testing::CloudStandIn& cloud = ground.cloud;
    const std::string host = testing::default_cloud_host();
};

TEST_F(CloudRequest, EnvelopeAnswers) {
    struct Case {
        const char* name;
        StandInAnswer answer;
        std::string expected;  // the data as JSON, or "error: " and the message
    };
    // A success needs both a 2xx status and a code that is the integer 0: neither 0.0 nor "0"
    // passes, and a 500 with code 0 fails. A missing "data" is no failure and gives null. In a
    // refusal the server's message is used whenever there is one, even an empty one; otherwise the
    // general text stands in. A body that is not JSON, or that ends before its stated length, is
    // an invalid answer whatever the status.
    const std::vector<Case> cases{
        {"data", status_json_answer(200, R"({"code":0,"data":{"a":[1,2]}})"), R"({"a":[1,2]})"},
        {"no data", status_json_answer(200, R"({"code":0})"), "null"},
        {"201", status_json_answer(201, R"({"code":0,"data":1})"), "1"},
        {"floating zero", status_json_answer(200, R"({"code":0.0,"data":1})"), "error: 云服务请求失败"},
        {"text zero", status_json_answer(200, R"({"code":"0","message":"bad code"})"), "error: bad code"},
        {"no code", status_json_answer(200, R"({"data":1})"), "error: 云服务请求失败"},
        {"refused with a message", status_json_answer(200, R"({"code":7,"message":"余额不足"})"), "error: 余额不足"},
        {"an empty message", status_json_answer(200, R"({"code":7,"message":""})"), "error: "},
        {"500 with code 0", status_json_answer(500, R"({"code":0,"data":1,"message":"server broke"})"), "error: server broke"},
        {"500 with code 0 and no message", status_json_answer(500, R"({"code":0,"data":1})"), "error: 云服务请求失败"},
        {"not an object", status_json_answer(200, "[0]"), "error: 云服务请求失败"},
        {"an HTML page", {.status = 200, .body = "<html><body>Bad gateway</body></html>"}, "error: 云服务响应无效"},
        {"an HTML error page", {.status = 502, .body = "<html>502</html>"}, "error: 云服务响应无效"},
        {"an empty body", {.status = 200}, "error: 云服务响应无效"},
        {"a redirect is an answer",
         {.status = 302, .headers = {{"Location", "/api/elsewhere"}}, .body = R"({"code":0,"data":1})"},
         "error: 云服务请求失败"},
        {"a short body", {.status = 200, .body = R"({"code":0})", .stated_length = 100}, "error: 云服务响应无效"},
    };
    for (const Case& c : cases) {
        // Each round replaces the answer for the same path, so the cases need no paths of their
        // own.
        server.answer(host, "/envelope", c.answer);
        const auto result = send("/envelope");
        EXPECT_EQ(result.ok() ? result->dump() : "error: " + result.error().message(), c.expected) << c.name;
    }
    for (const auto& request : cloud.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/envelope");
        EXPECT_EQ(request.header("content-type"), "application/json");
        EXPECT_EQ(request.header("authorization"), std::nullopt);
    }
    // One request for each case. A client that followed the 302 or repeated the request with the
    // short body would raise the count.
    EXPECT_EQ(cloud.requests().size(), cases.size()) << "the redirect is not followed";
}

TEST_F(CloudRequest, BodyIsCompactJsonAndPathKeepsItsQuery) {
    server.answer(host, "/api/x?y=1", status_json_answer(200, R"({"code":0,"data":"ok"})"));
    Json body = Json::object();
    body["action"] = "quote";
    body["list"] = Json::array({1, "two"});
    ASSERT_EQ(send("/api/x?y=1", CloudToken::none, body).value(), "ok");
    ASSERT_EQ(cloud.requests().size(), 1u);
    EXPECT_EQ(cloud.requests()[0].target, "/api/x?y=1");
    // The members keep the order in which they were added and there are no blanks between them, so
    // the body can be compared as text.
    EXPECT_EQ(cloud.requests()[0].body, R"({"action":"quote","list":[1,"two"]})");
}

TEST_F(CloudRequest, TokenOnlyWhenAsked) {
    server.answer(host, "/t", status_json_answer(200, R"({"code":0})"));
    // The token is looked up before the connection is made, which is why the failure is the login
    // message and the server sees nothing.
    const auto unsent = send("/t", CloudToken::required);
    ASSERT_FALSE(unsent.ok());
    EXPECT_EQ(unsent.error().message(), "请先登录 Vantrel 账户");
    EXPECT_TRUE(server.requests().empty()) << "nothing is sent without a login";

    // Setting the variable is enough after the failed lookup; no cached login has to be forgotten
    // first.
    const testing::ScopedEnv token("VANTREL_CLOUD_TOKEN", "tok-123");
    ASSERT_TRUE(send("/t", CloudToken::required).ok());
    ASSERT_TRUE(send("/t", CloudToken::none).ok());
    // The second request leaves without the field although a token is available, so the caller's
    // choice decides and not the login state.
    EXPECT_EQ(cloud.authorizations(),
              (std::vector<std::optional<std::string>>{std::string("Bearer tok-123"), std::nullopt}));
}

TEST_F(CloudRequest, NoFailureHoldsTheToken) {
    const std::string token = "very-secret-token-9f8e7d";
    const testing::ScopedEnv with_token("VANTREL_CLOUD_TOKEN", token);
    server.answer(host, "/refused", status_json_answer(401, R"({"code":401,"message":"unauthorised"})"));
    server.answer(host, "/garbage", {.status = 200, .body = "<html>"});
    std::vector<Error> failures;
    // Nothing is registered for "/missing", which adds the server's own answer for an unknown
    // path. The error is taken without a check, so each of the three requests has to fail.
    for (const char* path : {"/refused", "/garbage", "/missing"})
        failures.push_back(send(path, CloudToken::required).error());
    {
        // A connection that the stand-in does not take.
        const testing::ScopedEnv nowhere("VANTREL_TEST_CONNECT_TO", "::127.0.0.1:1");
        const auto unreachable = send("/refused", CloudToken::required);
        ASSERT_FALSE(unreachable.ok());
        EXPECT_EQ(unreachable.error().message(), "无法连接 Vantrel 云服务");
        failures.push_back(unreachable.error());
    }
    // Searches the full text, because the token could also turn up in one of the causes below the
    // message.
    for (const Error& failure : failures)
        EXPECT_EQ(failure.full_text().find(token), std::string::npos) << failure.full_text();
}

TEST_F(CloudRequest, TokenWithALineBreakSendsNothing) {
    server.answer(host, "/t", status_json_answer(200, R"({"code":0})"));
    struct Case {
        const char* name;
        std::string token;
        bool from_environment;
        std::string expected;
    };
    // The two sources fail with different messages: a bad variable is an invalid token, while a
    // bad session file asks the user to log in again.
    const std::vector<Case> cases{
        {"CR LF in the environment", "tok\r\nX-Evil: 1", true, "登录令牌无效"},
        {"a lone LF in the environment", "tok\nX-Evil: 1", true, "登录令牌无效"},
        {"a control byte in the environment", "tok\x01", true, "登录令牌无效"},
        {"CR LF in the session file", "tok\r\nX-Evil: 1", false, "登录会话已失效，请重新登录"},
        {"a lone LF in the session file", "tok\nX-Evil: 1", false, "登录会话已失效，请重新登录"},
    };
    for (const Case& c : cases) {
        // Clears both the memory and the disk, so that a case cannot be answered by the token or
        // the failure of the one before it.
        forget_cached_logins();
        fs::remove_all(locate_account_sessions_dir());
        // Optional because only some cases set the variable, yet it has to outlive the branch and
        // last until the request below has been tried.
        std::optional<testing::ScopedEnv> from_env;
        if (c.from_environment) {
            from_env.emplace("VANTREL_CLOUD_TOKEN", c.token);
        } else {
            // Saving a valid token first creates the directory and the file with permissions the
            // reader accepts, so the case fails for its token and not for its file mode.
            ASSERT_TRUE(save_login_session(locate_account_sessions_dir(), ground.origin, "good").ok());
            Json session = Json::object();
            session["version"] = 1;
            session["origin"] = ground.origin;
            session["token"] = c.token;
            const fs::path file = login_session_path(locate_account_sessions_dir(), ground.origin);
            // Truncating an existing file keeps its mode. The stream is a temporary, so the
            // session is completely written before the request reads it.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << to_compact_json(session);
        }
        const auto result = send("/t", CloudToken::required);
        ASSERT_FALSE(result.ok()) << c.name;
        // A session file's failure is kept as its full text, causes included.
        EXPECT_TRUE(result.error().message().starts_with(c.expected)) << c.name << ": " << result.error().message();
    }
    EXPECT_TRUE(server.requests().empty()) << "no request left";

    // A token handed to the request's steps directly is refused by the HTTP
    // layer before anything is sent.
    const auto direct = block_on([]() -> Task<Result<net::HttpResponse>> {
        // Goes through the single steps because send_cloud_request looks the token up itself and
        // leaves no way to pass in one of the caller's choice.
        CloudHttpRequest request =
            start_cloud_request(build_cloud_http_client(), "POST", std::string(default_cloud_address()) + "/t");
        set_request_json_body(request, Json::object());
        set_request_bearer_token(request, "tok\r\nX-Evil: 1");
        co_return co_await send_cloud_http_request(std::move(request));
    }());
    ASSERT_FALSE(direct.ok());
    // The error must not quote the refused value either, since error texts can end up in front of
    // the user or in a log.
    EXPECT_EQ(direct.error().full_text().find("X-Evil"), std::string::npos) << direct.error().full_text();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CloudRequest, AddressThatDoesNotParseFailsAsUnreachable) {
    const auto result = block_on([]() -> Task<Result<Json>> {
        // This function takes the address as given, without the checks of validate_cloud_url. Text
        // that is no address therefore shows up as a failed connection.
        co_return co_await send_cloud_request(Json::object(), "not an address", "/x", CloudToken::none);
    }());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "无法连接 Vantrel 云服务");
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace vantrel::online
