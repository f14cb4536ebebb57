// The browser login against the cloud stand-in: start, pending polls, the
// approval, the stored token and the account; log-out and the re-read of a
// login made by another process.

#include "online/cloud_login.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/analytics.h"
#include "base/hash.h"
#include "base/files.h"
#include "net/test_seams.h"
#include "online/cloud_address.h"
#include "online/cloud_config.h"
#include "online/cloud_credentials.h"
#include "online/login_session_files.h"
#include "tests/support/online/cloud_test_ground.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;

// The operation is a parameter of the coroutine and not a capture, because parameters are kept in
// the coroutine's own frame while captures stay in the closure object. Whatever the operation
// captured, such as the locale in start, therefore lives until the task is done.
template <typename Operation>
Result<Json> run_login(Operation operation) {
    return block_on([](Operation operation) -> Task<Result<Json>> { co_return co_await operation(); }(operation));
}

Result<Json> start(std::string locale = "en") {
    return run_login([locale] { return start_cloud_login(locale); });
}
Result<Json> poll() { return run_login([] { return poll_cloud_login(); }); }
Result<Json> disconnect() { return run_login([] { return disconnect_cloud_account(); }); }
Result<Json> account() { return run_login([] { return cloudAccount(); }); }
Result<Json> refresh() { return run_login([] { return refresh_cloud_login(); }); }

// Puts either outcome into one string, so one comparison checks both that a call succeeded and
// what it answered. The "ok: " prefix keeps an answer from being taken for an error message.
std::string message_of(const Result<Json>& result) {
    return result.ok() ? "ok: " + result->dump() : result.error().message();
}

// Connects the login functions to a test server and to an origin of its own. The pending login and
// the cached token belong to the process and not to this fixture, which is why SetUp has to clear
// them.
class CloudLogin : public ::testing::Test {
protected:
    void SetUp() override {
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
        // No login pending: a log-out without a token sends nothing.
        ASSERT_TRUE(disconnect().ok());
    }
    // The file name is derived from the origin, so each cloud address has a session file of its
    // own.
    fs::path session_file() const { return login_session_path(locate_account_sessions_dir(), origin); }
    // Lists the requests by their "action" in the order of arrival, so a test can compare the
    // whole conversation at once.
    std::vector<std::string> actions() const {
        std::vector<std::string> seen;
        for (const Json& body : cloud.bodies()) seen.push_back(body.value("action", "(none)"));
        return seen;
    }

    // Has to stay the first member: the three references below are bound to its parts, and members
    // are initialised in the order of their declaration.
    testing::CloudTestGround ground;
    testing::HttpsStandIn& server = ground.server;
    testing::CloudStandIn& cloud = ground.cloud;
    const std::string& origin = ground.origin;
};

TEST_F(CloudLogin, StartPollApproveAndAccount) {
    const auto started = start("zh");
    ASSERT_TRUE(started.ok()) << started.error().full_text();
    ASSERT_EQ(cloud.login_request_ids().size(), 1u);
    const std::string request_id = cloud.login_request_ids()[0];
    EXPECT_EQ((*started)["url"], origin + "/zh/desktop-connect?request=" + request_id);
    // The code is built from the first four characters of the request id: an id starting with 1a2b
    // gives VT-1a2b.
    EXPECT_EQ((*started)["code"], "VT-" + request_id.substr(0, 4));
    EXPECT_TRUE((*started)["expiresAt"].is_string());
    // Exactly three members, so the verifier, which has to stay with this process, is not handed
    // to the caller.
    EXPECT_EQ(started->size(), 3u);

    const Json start_body = cloud.bodies().at(0);
    const std::string challenge = start_body["challenge"];
    EXPECT_EQ(challenge.size(), 64u);

    EXPECT_EQ(message_of(poll()), R"(ok: {"pending":true})");
    // A pending poll asks the cloud but must not leave a session file behind.
    EXPECT_FALSE(fs::exists(session_file()));

    cloud.approve_logins();
    // Read just before the approving poll, so that the difference of one below belongs to that
    // poll and not to the start or the pending poll.
    const std::uint64_t epoch = analytics_epoch();
    const auto approved = poll();
    ASSERT_TRUE(approved.ok()) << approved.error().full_text();
    EXPECT_EQ((*approved)["connected"], true);
    EXPECT_EQ((*approved)["url"], origin);
    EXPECT_EQ((*approved)["email"], "user@example.test");
    EXPECT_EQ(analytics_epoch(), epoch + 1);

    // The exchange carried the verifier whose hash is the challenge: two
    // UUIDs without hyphens.
    const Json exchange = cloud.bodies().at(1);
    EXPECT_EQ(exchange["requestId"], request_id);
    const std::string verifier = exchange["verifier"];
    EXPECT_EQ(verifier.size(), 64u);
    EXPECT_EQ(verifier.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Each UUID without hyphens has 32 digits, and its version digit is at index 12. The second
    // one begins at index 32, so its version is at 32 + 12 = 44. Both show 4, the version for
    // random UUIDs.
    EXPECT_EQ(verifier[12], '4');
    EXPECT_EQ(verifier[44], '4');
    EXPECT_EQ(sha256_hex(verifier), challenge);

    struct stat status {};
    ASSERT_EQ(::stat(session_file().c_str(), &status), 0);
    // The mask drops the file type bits. The token is stored as plain text, so only the owner may
    // read or write the file.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const Json session = *parse_json(*read_file_bytes(session_file()));
    const auto authorisations = cloud.authorizations();
    EXPECT_EQ(authorisations.back(), "Bearer " + session["token"].get<std::string>());
    // The first exchange is the pending poll. The approving poll sends two requests, the exchange
    // that yields the token and then "account", which already carries it.
    EXPECT_EQ(actions(), (std::vector<std::string>{"start", "exchange", "exchange", "account"}));

    // Polling again needs a new login.
    EXPECT_EQ(message_of(poll()), "请重新发起账户连接");
    // The finished poll used up the pending login but not the stored one, so the account still
    // answers as connected.
    EXPECT_EQ((*account())["connected"], true);
}

TEST_F(CloudLogin, OnlyTheLatestStartIsPolled) {
    ASSERT_TRUE(start("zh-CN").ok());
    const auto second = start();
    ASSERT_TRUE(second.ok());
    // The locale belongs to each start: the Chinese one before it leaves no trace in the English
    // address.
    EXPECT_EQ((*second)["url"].get<std::string>().find("/zh"), std::string::npos);
    cloud.approve_logins();
    ASSERT_TRUE(poll().ok());
    const auto ids = cloud.login_request_ids();
    ASSERT_EQ(ids.size(), 2u);
    // The two starts are bodies 0 and 1, so body 2 is the exchange, and it has to name the second
    // request.
    EXPECT_EQ(cloud.bodies().at(2)["requestId"], ids[1]);
}

TEST_F(CloudLogin, PollFailures) {
    EXPECT_EQ(message_of(poll()), "请重新发起账户连接");
    // Without a pending login the poll fails before it contacts the server.
    EXPECT_TRUE(server.requests().empty());

    // A start whose answer lacks a proper request id keeps the pending login.
    ASSERT_TRUE(start().ok());
    const std::string kept = cloud.login_request_ids().at(0);
    // Two bad answers follow: first an id that is present but malformed, then none at all, which
    // has a message of its own.
    cloud.on_action("/api/desktop", "start", [](const auto&) {
        return testing::cloud_success(Json{{"requestId", "x"}});
    });
    EXPECT_FALSE(start().ok());
    cloud.on_action("/api/desktop", "start", [](const auto&) { return testing::cloud_success(Json::object()); });
    EXPECT_EQ(message_of(start()), "缺少字段 requestId");
    EXPECT_EQ(message_of(poll()), R"(ok: {"pending":true})");
    // The poll still names the request from before both failed starts, so a start may replace the
    // pending login only once its answer has passed the checks.
    EXPECT_EQ(cloud.bodies().back()["requestId"], kept);

    // An approval whose token cannot be stored: the login stays pending.
    cloud.approve_logins();
    fs::create_directories(locate_account_sessions_dir());
    // A sessions directory that the group can read is refused, which makes the save fail after the
    // cloud has already approved the login.
    fs::permissions(locate_account_sessions_dir(), fs::perms::owner_all | fs::perms::group_read);
    const auto unsaved = poll();
    ASSERT_FALSE(unsaved.ok());
    // The text before the colon tells the user that the approval itself went through; the part
    // after it is the reason the save failed.
    EXPECT_EQ(unsaved.error().message(),
              "官网授权已通过，但无法保存登录状态，请重试：登录会话的文件权限无效，请重新登录");
    fs::permissions(locate_account_sessions_dir(), fs::perms::owner_all);
    // With the permissions restored, the same login completes without another start, which is what
    // keeping it pending is for.
    EXPECT_EQ((*poll())["connected"], true);

    // An address that no longer resolves: nothing sent, nothing stored.
    cloud.on_action("/api/desktop", "start", nullptr);
    ASSERT_TRUE(start().ok());
    // Counted after the start, so the comparison below covers the poll alone. The address is
    // checked before anything is sent.
    const std::size_t sent = server.requests().size();
    const testing::ScopedEnv moved("VANTREL_CLOUD_URL", "https://example.com");
    EXPECT_EQ(message_of(poll()), "模型服务仅支持 Vantrel 官网；本地后台仅用于开发测试");
    EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(CloudLogin, ApprovedTokenThatCannotBeKeptSaysTheLoginWasApproved) {
    // The limit for a token is 16384 bytes; the last row is one above it. The first two rows would
    // add a header field of their own if they were written into a request as they are.
    const struct {
        const char* name;
        std::string token;
    } cases[] = {
        {"CR LF", "tok\r\nX-Evil: 1"},
        {"a lone LF", "tok\nX-Evil: 1"},
        {"a control byte", "tok\x01"},
        {"empty", ""},
        {"one byte too long", std::string(16385, 'a')},
    };
    for (const auto& [name, token] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(start().ok());
        cloud.on_action("/api/desktop", "exchange",
                        [token](const auto&) { return testing::cloud_success(Json{{"token", token}}); });
        const auto polled = poll();
        ASSERT_FALSE(polled.ok());
        EXPECT_EQ(polled.error().message(), "官网授权已通过，但无法保存登录状态，请重试：登录令牌无效");
        EXPECT_FALSE(fs::exists(session_file())) << "never stored";
        // Asks for the token directly, because a session file that is absent does not prove that
        // the process holds no token in memory.
        EXPECT_EQ(require_cloud_token(origin).error().message(), "请先登录 Vantrel 账户") << "never cached";
        EXPECT_EQ((*account())["connected"], false);
    }
    // Runs over the requests of all rounds. None carries an authorization field, so the refused
    // token was not used for the account request that normally follows an exchange, nor for the
    // account calls above.
    for (const auto& request : cloud.requests()) {
        EXPECT_EQ(request.header("x-evil"), std::nullopt);
        EXPECT_EQ(request.header("authorization"), std::nullopt);
    }
}

TEST_F(CloudLogin, AnotherFormOfTheAddressIsTheSameOrigin) {
    {
        // The variable holds only for the start; the poll below takes its address from the stored
        // file. The pending login is matched by the normal form, so ":443/" and "/" count as one
        // origin.
        const testing::ScopedEnv with_port("VANTREL_CLOUD_URL", origin + ":443/");
        ASSERT_TRUE(start().ok());
    }
    ASSERT_TRUE(configureCloud(origin + "/").ok());
    EXPECT_EQ(message_of(poll()), R"(ok: {"pending":true})");
}

TEST_F(CloudLogin, AccountWithoutLoginSendsNothing) {
    EXPECT_EQ(message_of(account()), R"(ok: {"url":")" + origin + R"(","connected":false})");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CloudLogin, DisconnectWithTheEnvironmentToken) {
    const std::string token = cloud.add_account(Json{{"name", "Env user"}});
    const testing::ScopedEnv with_token("VANTREL_CLOUD_TOKEN", token);
    const auto state = account();
    ASSERT_TRUE(state.ok()) << state.error().full_text();
    // The account's own fields come first, and the url and the connected flag are added behind
    // them.
    EXPECT_EQ(state->dump(), R"({"name":"Env user","id":"user-1","url":")" + origin + R"(","connected":true})");
    const std::uint64_t epoch = analytics_epoch();
    // The answer reports the state after the log-out, even though the variable is still set at
    // this point.
    EXPECT_EQ(message_of(disconnect()), R"(ok: {"url":")" + origin + R"(","connected":false})");
    EXPECT_EQ(analytics_epoch(), epoch + 1);
    EXPECT_EQ(cloud.disconnected_tokens(), std::vector<std::string>{token});
    EXPECT_EQ(cloud.authorizations().back(), "Bearer " + token);
    EXPECT_FALSE(fs::exists(session_file()));
}

TEST_F(CloudLogin, DisconnectRemovesTheStoredLogin) {
    ASSERT_TRUE(start().ok());
    cloud.approve_logins();
    ASSERT_TRUE(poll().ok());
    ASSERT_TRUE(fs::exists(session_file()));
    ASSERT_TRUE(disconnect().ok());
    EXPECT_FALSE(fs::exists(session_file()));
    EXPECT_EQ(cloud.disconnected_tokens().size(), 1u);
    EXPECT_EQ((*account())["connected"], false);

    // A refused disconnect removes nothing.
    const std::string token = cloud.add_account(Json::object());
    ASSERT_TRUE(save_login_session(locate_account_sessions_dir(), origin, token).ok());
    // The session was written straight to disk, past the cache, which still holds the log-out from
    // above. Without this refresh the disconnect would find no token and send nothing.
    ASSERT_TRUE(refresh().ok());
    cloud.on_action("/api/generation", "disconnect", [](const auto&) { return testing::cloud_refusal(500, "busy"); });
    EXPECT_EQ(message_of(disconnect()), "busy");
    // The file stays because the cloud still accepts the token: the user remains logged in and can
    // try the log-out again.
    EXPECT_TRUE(fs::exists(session_file()));
}

TEST_F(CloudLogin, RefreshSeesALoginOfAnotherProcess) {
    // This first call also fills the cache with "no login", which is what makes the second one
    // below miss the new file.
    EXPECT_EQ((*account())["connected"], false);
    // Another process stored a login: this one's cache still says none.
    const std::string token = cloud.add_account(Json{{"name", "Other"}});
    ASSERT_TRUE(save_login_session(locate_account_sessions_dir(), origin, token).ok());
    EXPECT_EQ((*account())["connected"], false);
    const auto refreshed = refresh();
    ASSERT_TRUE(refreshed.ok()) << refreshed.error().full_text();
    EXPECT_EQ((*refreshed)["name"], "Other");
    EXPECT_EQ((*refreshed)["connected"], true);
}

}  // namespace
}  // namespace vantrel::online
