// The cloud account operations through the desktop harness, against the
// cloud stand-in on the built-in host: the harness reaches it through the
// HTTP layer's test seams, which it inherits with the environment.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "net/test_seams.h"
#include "online/login_session_files.h"
#include "online/uuid_check.h"
#include "tests/support/desktop/desktop_harness.h"
#include "tests/support/json_keys.h"
#include "tests/support/online/cloud_test_ground.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

class CloudOperations : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp with harness_ still empty. GoogleTest runs TearDown even
        // then, which is why TearDown checks for a harness before finishing it.
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
        harness_.emplace();
        harness_->tagged("setup");
    }
    void TearDown() override {
        if (!harness_) return;
        // Starts at a value that cannot pass for success, so the check below holds only if
        // finish() reports a real exit status of 0.
        int status = -1;
        harness_->finish(status);
        EXPECT_EQ(status, 0);
    }

    // Sends one operation and returns the whole answer, which holds either "ok" or "error". Tests
    // unwrap it with value_of or failure_of, or look for "ok" themselves when the content does not
    // matter.
    Json call(const std::string& name, Json args = Json::object()) {
        return harness_->call(operation(name, std::move(args)));
    }
    // Asks the harness for its counter through an inspect request instead of an operation. The
    // number means little alone: tests read it before and after a step and compare the two.
    std::uint64_t analytics_epoch_of_harness() {
        return harness_->call(Json{{"inspect", "analyticsEpoch"}})["ok"].get<std::uint64_t>();
    }

    // Computed in the test process from the same directory lookup and origin, so a test can look
    // at the file the harness wrote without asking the harness.
    fs::path session_file() const {
        return online::login_session_path(online::locate_account_sessions_dir(), ground_.origin);
    }
    // The requests of the account flow; the analytics worker's uploads, if
    // any, are not its business.
    std::vector<Json> account_bodies() const {
        std::vector<Json> bodies;
        // The two lists are matched by index: the body at position i belongs to the request at
        // position i, so filtering has to go by the request's target and pick the body beside it.
        const auto requests = cloud.requests();
        const auto parsed = cloud.bodies();
        for (std::size_t i = 0; i < requests.size(); ++i)
            if (requests[i].target != "/api/analytics") bodies.push_back(parsed[i]);
        return bodies;
    }
    // Logs in through the browser flow, approved at once.
    void log_in() {
        // A failed ASSERT leaves this helper but not the test that called it. The three steps keep
        // their order because a poll made before the approval answers pending.
        ASSERT_TRUE(call("cloudLogin").contains("ok"));
        cloud.approve_logins();
        ASSERT_EQ(value_of(call("cloudLoginPoll"))["connected"], true);
    }
    // The complete account answer without a login. Comparing against it with == also proves that
    // no email, name or other member is left over.
    Json disconnected() const { return Json{{"url", ground_.origin}, {"connected", false}}; }

    // Declared ahead of the two members below because cloud refers into it, and because members
    // are destroyed in reverse: the harness goes before the service it talks to.
    CloudTestGround ground_;
    CloudStandIn& cloud = ground_.cloud;
    std::optional<DesktopHarness> harness_;
};

// The match is on the whole text, so "zh-CN" gets the same page as "en" or no locale at all.
TEST_F(CloudOperations, TheLoginPageSpeaksChineseOnlyForTheExactLocaleZh) {
    const struct {
        const char* name;
        Json args;
        const char* page;
    } cases[] = {
        {"zh", {{"uiLocale", "zh"}}, "/zh/desktop-connect?request="},
        {"en", {{"uiLocale", "en"}}, "/desktop-connect?request="},
        {"zh-CN", {{"uiLocale", "zh-CN"}}, "/desktop-connect?request="},
        {"no locale", Json::object(), "/desktop-connect?request="},
    };
    for (const auto& c : cases) {
        const Json started = value_of(call("cloudLogin", c.args));
        // The cases share one harness and start a login each, so the id of the current case is the
        // last one in the list.
        const std::string request_id = cloud.login_request_ids().back();
        EXPECT_TRUE(online::require_uuid(request_id).ok()) << request_id;
        EXPECT_EQ(started["url"], ground_.origin + c.page + request_id) << c.name;
        // Compared as a vector, so an extra member or a different order fails as well as a missing
        // one.
        EXPECT_EQ(member_names(started), (std::vector<std::string>{"url", "code", "expiresAt"})) << c.name;
    }
}

TEST_F(CloudOperations, ALoginIsPendingUntilTheServiceHandsOutAToken) {
    // With no login started the poll fails inside the harness; the empty request list on the next
    // line shows that the service was not asked.
    EXPECT_EQ(failure_of(call("cloudLoginPoll")), "请重新发起账户连接");
    EXPECT_TRUE(account_bodies().empty());
    EXPECT_EQ(value_of(call("cloudAccount")), disconnected());

    ASSERT_TRUE(call("cloudLogin", {{"uiLocale", "zh"}}).contains("ok"));
    EXPECT_EQ(value_of(call("cloudLoginPoll")), (Json{{"pending", true}}));
    // A pending login leaves nothing on disk. The session file appears with the token, in the poll
    // after the approval.
    EXPECT_FALSE(fs::exists(session_file()));

    cloud.approve_logins();
    // Read after the approval and before the poll, so the increase of one is tied to receiving the
    // token and not to starting the login.
    const std::uint64_t epoch = analytics_epoch_of_harness();
    const Json account = value_of(call("cloudLoginPoll"));
    EXPECT_EQ(account["connected"], true);
    EXPECT_EQ(account["url"], ground_.origin);
    EXPECT_EQ(account["email"], "user@example.test");
    EXPECT_TRUE(fs::is_regular_file(session_file()));
    EXPECT_EQ(session_file().parent_path().filename(), "account-sessions");
    EXPECT_EQ(analytics_epoch_of_harness(), epoch + 1);

    // The successful poll used up the pending login, so another poll fails just as it did before
    // any login, while the account stays connected.
    EXPECT_EQ(failure_of(call("cloudLoginPoll")), "请重新发起账户连接");
    EXPECT_EQ(value_of(call("cloudAccount")), account);
    EXPECT_EQ(value_of(call("cloudAuthorize")), account);
}

TEST_F(CloudOperations, AFailedStartKeepsTheEarlierLoginPending) {
    ASSERT_TRUE(call("cloudLogin").contains("ok"));
    const std::string kept = cloud.login_request_ids().at(0);
    // First an id that is present but no UUID, then an answer with no id. Both must be rejected
    // before they replace the login that is already pending.
    cloud.on_action("/api/desktop", "start",
                    [](const auto&) { return cloud_success(Json{{"requestId", "not-a-uuid"}, {"code", "X"}}); });
    // The exact message is left open here; the first nine characters are compared because
    // "answered " is nine characters long.
    EXPECT_NE(failure_of(call("cloudLogin")).substr(0, 9), "answered ");
    cloud.on_action("/api/desktop", "start", [](const auto&) { return cloud_success(Json{{"code", "X"}}); });
    EXPECT_EQ(failure_of(call("cloudLogin")), "缺少字段 requestId");

    EXPECT_EQ(value_of(call("cloudLoginPoll")), (Json{{"pending", true}}));
    // The poll that followed the two failed starts must carry the first login's id, which shows
    // that the pending answer is about that login.
    EXPECT_EQ(account_bodies().back()["action"], "exchange");
    EXPECT_EQ(account_bodies().back()["requestId"], kept);
}

TEST_F(CloudOperations, ExchangeAnswersWithoutATokenFail) {
    ASSERT_TRUE(call("cloudLogin").contains("ok"));
    // Only the JSON value true counts as pending. The text "true" and the value false both fall
    // through to the token, which is missing.
    for (const Json& pending : {Json("true"), Json(false)}) {
        // The handler keeps its own copy of the value, since it is called later, when the poll
        // reaches the service.
        cloud.on_action("/api/desktop", "exchange",
                        [pending](const auto&) { return cloud_success(Json{{"pending", pending}}); });
        EXPECT_EQ(failure_of(call("cloudLoginPoll")), "缺少字段 token") << pending;
    }
    // A refusal's own message reaches the caller unchanged.
    cloud.on_action("/api/desktop", "exchange", [](const auto&) { return cloud_refusal(410, "登录请求已过期"); });
    EXPECT_EQ(failure_of(call("cloudLoginPoll")), "登录请求已过期");
    // Every failure left the login pending.
    cloud.on_action("/api/desktop", "exchange", nullptr);
    EXPECT_EQ(value_of(call("cloudLoginPoll")), (Json{{"pending", true}}));
}

TEST_F(CloudOperations, TheAddressIsCheckedBeforeItIsStored) {
    const struct {
        const char* url;
        const char* message;
    } refused[] = {
        {"http://127.0.0.1:9", "模型服务仅支持 Vantrel 官网；本地后台仅用于开发测试"},
        {"https://cloud.example.com", "模型服务仅支持 Vantrel 官网；本地后台仅用于开发测试"},
        {"http://127.0.0.1:9/api", "请填写云服务根地址"},
        {"https://cloud.vantrel.test/api", "请填写云服务根地址"},
        {"http://cloud.vantrel.test", "云服务需要 HTTPS；本机开发可使用 HTTP"},
        {"cloud", "云服务地址无效"},
    };
    ASSERT_EQ(default_cloud_host(), "cloud.vantrel.test") << "the cases name the built-in host";
    const fs::path stored = ground_.home.data_dir() / "cloud.json";
    for (const auto& c : refused) {
        // Compares just the leading part, cut to the length of the expected message, so a failure
        // may carry further detail after it.
        EXPECT_EQ(failure_of(call("configureCloud", {{"url", c.url}})).substr(0, std::string(c.message).size()),
                  c.message)
            << c.url;
        EXPECT_FALSE(fs::exists(stored)) << c.url;
    }
    EXPECT_EQ(failure_of(call("configureCloud")), "缺少字段 url");
    // A number is treated like an absent url, not converted to text.
    EXPECT_EQ(failure_of(call("configureCloud", {{"url", 443}})), "缺少字段 url");

    // Upper case, the default port 443 and the trailing slash all disappear: what is answered and
    // stored is the plain origin.
    EXPECT_EQ(value_of(call("configureCloud", {{"url", "HTTPS://Cloud.Vantrel.Test:443/"}})), disconnected());
    EXPECT_EQ(MUST(read_json_file(stored)), (Json{{"url", ground_.origin}}));
    log_in();
    // Saving the address already in use keeps the login, so the answer says connected.
    EXPECT_EQ(value_of(call("configureCloud", {{"url", ground_.origin}})),
              (Json{{"url", ground_.origin}, {"connected", true}}));
}

TEST_F(CloudOperations, ALoginSurvivesAnAddressChangeOnlyToTheSameOrigin) {
    ASSERT_TRUE(call("cloudLogin").contains("ok"));
    // Another form of the one address the build admits: still the origin
    // the login started under.
    ASSERT_TRUE(call("configureCloud", {{"url", ground_.origin + ":443/"}}).contains("ok"));
    EXPECT_EQ(value_of(call("cloudLoginPoll")), (Json{{"pending", true}}));
    // A stored address that no longer passes the checks: the poll fails
    // before it sends anything, and the login stays pending.
    MUST(write_json_atomically(ground_.home.data_dir() / "cloud.json", Json{{"url", "https://elsewhere.example"}}));
    // Counted before the poll so that an unchanged count afterwards proves nothing was sent.
    const std::size_t sent = account_bodies().size();
    EXPECT_EQ(failure_of(call("cloudLoginPoll")), "模型服务仅支持 Vantrel 官网；本地后台仅用于开发测试");
    EXPECT_EQ(account_bodies().size(), sent);
    // Without the file the built-in address applies again, which is the origin the login started
    // under, so the same login can be polled.
    std::filesystem::remove(ground_.home.data_dir() / "cloud.json");
    EXPECT_EQ(value_of(call("cloudLoginPoll")), (Json{{"pending", true}}));
}

TEST_F(CloudOperations, DisconnectClearsAnalyticsFirstAndSendsNothingWithoutALogin) {
    std::uint64_t epoch = analytics_epoch_of_harness();
    // Disconnecting without a login succeeds and still raises the analytics epoch.
    EXPECT_EQ(value_of(call("cloudDisconnect")), disconnected());
    EXPECT_TRUE(account_bodies().empty());
    EXPECT_EQ(analytics_epoch_of_harness(), epoch + 1);

    log_in();
    cloud.on_action("/api/generation", "disconnect", [](const auto&) { return cloud_refusal(500, "busy"); });
    // Read again because logging in raises the epoch too; the old value would be off by that step.
    epoch = analytics_epoch_of_harness();
    EXPECT_EQ(failure_of(call("cloudDisconnect")), "busy");
    // The epoch rises although the service refused, so analytics is cleared before the request's
    // outcome is known. The login itself survives the refusal, file included.
    EXPECT_EQ(analytics_epoch_of_harness(), epoch + 1);
    EXPECT_TRUE(fs::exists(session_file()));
    EXPECT_EQ(value_of(call("cloudAccount"))["connected"], true);

    cloud.on_action("/api/generation", "disconnect", nullptr);
    EXPECT_EQ(value_of(call("cloudDisconnect")), disconnected());
    EXPECT_FALSE(fs::exists(session_file()));
    // One token although two requests were made with a login: the refused attempt is not counted.
    EXPECT_EQ(cloud.disconnected_tokens().size(), 1u);
    EXPECT_EQ(value_of(call("cloudAccount")), disconnected());
}

TEST_F(CloudOperations, AuthorizeReadsALoginStoredByAnotherProcess) {
    // Asked first so the harness has already answered "not connected". The later authorize must
    // then read the session file anew instead of repeating that answer.
    EXPECT_EQ(value_of(call("cloudAccount")), disconnected());
    const std::string token = cloud.add_account(Json{{"name", "Other"}});
    MUST(online::save_login_session(online::locate_account_sessions_dir(), ground_.origin, token));
    const Json account = value_of(call("cloudAuthorize"));
    EXPECT_EQ(account["name"], "Other");
    EXPECT_EQ(account["connected"], true);
}

TEST_F(CloudOperations, TheModelCatalogueAndTheOneHostedModel) {
    const Json model{{"id", "vantrel-agent"}, {"available", true}};
    // The hosted model is listed only when the catalogue is an object whose enabled is the JSON
    // value true. Enabled without a model gives a list holding one null, not an empty list.
    const struct {
        const char* name;
        Json catalogue;
        Json models;
    } cases[] = {
        {"enabled", {{"enabled", true}, {"model", model}, {"models", Json::array({model})}}, Json::array({model})},
        {"enabled without a model", {{"enabled", true}}, Json::parse("[null]")},
        {"versions of any JSON",
         {{"enabled", true},
          {"model", model},
          {"models", Json::array({model})},
          {"priceVersion", "p-3"},
          {"catalogVersion", 7}},
         Json::array({model})},
        {"disabled", {{"enabled", false}, {"model", model}}, Json::array()},
        {"enabled absent", {{"model", model}}, Json::array()},
        {"enabled as a text", {{"enabled", "true"}, {"model", model}}, Json::array()},
        {"a catalogue that is no object", Json::array({model}), Json::array()},
    };
    for (const auto& c : cases) {
        cloud.set_agent_models(c.catalogue);
        // The catalogue is handed on exactly as the service sent it, even when it is disabled or
        // not an object; just listModels interprets it.
        EXPECT_EQ(value_of(call("cloudAgentModels")), c.catalogue) << c.name;
        EXPECT_EQ(value_of(call("listModels")), c.models) << c.name;
    }
    // The catalogue needs no login.
    for (const auto& authorization : cloud.authorizations()) EXPECT_FALSE(authorization) << *authorization;
}

}  // namespace
}  // namespace vantrel::testing
