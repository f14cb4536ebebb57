// The stock-provider operations through the desktop harness: with the
// harness's in-memory keychain, and once with the real Secret Service of a
// private session bus, looked at with secret-tool as another program would.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/process.h"
#include "base/runtime.h"
#include "tests/support/desktop/desktop_harness.h"
#include "tests/support/keyring_session.h"
#include "tests/support/online/in_memory_credential_store.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

using Items = std::map<std::string, std::string>;

Items keychain_items(DesktopHarness& harness) {
    Items items;
    const Json held = harness.call(Json{{"inspect", "keychain"}})["ok"];
    for (const auto& [account, secret] : held.items())
        items[account] = secret.get<std::string>();
    return items;
}

// hasApiKey of each provider, in list order.
std::string configured_keys(const Json& providers) {
    std::string flags;
    for (const Json& provider : providers)
        flags += provider["provider"].get<std::string>() + "=" + (provider["hasApiKey"] == true ? "1 " : "0 ");
    return flags;
}

TEST(StockOperations, ConfigureChecksEachCredentialAndAnswersTheListReadAfterwards) {
    TempHome home;
    StockVariablesUnset variables;
    DesktopHarness harness;
    harness.tagged("setup");
    const Json initial = harness.call(operation("stockProviders"))["ok"];
    EXPECT_EQ(configured_keys(initial), "openverse=0 pexels=0 pixabay=0 unsplash=0 freesound=0 ");

    const std::string long_key(8193, 'k');
    struct Case {
        const char* name;
        Json args;
        const char* error;  // empty: answers the list
        Items after;
    };
    const Case cases[] = {
        {"openverse", {{"provider", "openverse"}, {"apiKey", "k"}}, "此平台无需配置凭据", {}},
        {"an unknown provider", {{"provider", "getty"}, {"apiKey", "k"}}, "此平台无需配置凭据", {}},
        {"no provider", {{"apiKey", "k"}}, "缺少字段 provider", {}},
        {"arguments that are no object", Json::array({"pexels"}), "缺少字段 provider", {}},
        {"an access token for pexels", {{"provider", "pexels"}, {"accessToken", "x"}}, "此平台不支持 accessToken 配置",
         {}},
        {"a null key", {{"provider", "pixabay"}, {"apiKey", nullptr}}, "凭据必须是字符串", {}},
        {"8,193 bytes after trimming", {{"provider", "pexels"}, {"apiKey", "  " + long_key + " "}}, "凭据格式无效",
         {}},
        {"a tab inside", {{"provider", "pexels"}, {"apiKey", "a\tb"}}, "凭据格式无效", {}},
        {"a key stored trimmed", {{"provider", "unsplash"}, {"apiKey", " u-key "}}, "", {{"unsplash:apiKey", "u-key"}}},
        {"freesound with both", {{"provider", "freesound"}, {"apiKey", "f"}, {"accessToken", "t"}}, "",
         {{"unsplash:apiKey", "u-key"}, {"freesound:apiKey", "f"}, {"freesound:accessToken", "t"}}},
        {"freesound with neither", {{"provider", "freesound"}, {"uiLocale", "zh"}}, "",
         {{"unsplash:apiKey", "u-key"}, {"freesound:apiKey", "f"}, {"freesound:accessToken", "t"}}},
        {"spaces only remove the key", {{"provider", "unsplash"}, {"apiKey", "   "}}, "",
         {{"freesound:apiKey", "f"}, {"freesound:accessToken", "t"}}},
    };
    for (const Case& c : cases) {
        const Json answer = harness.call(operation("configureStockProvider", c.args));
        if (*c.error) {
            EXPECT_EQ(answer.value("error", "(answered)"), c.error) << c.name;
        } else {
            ASSERT_TRUE(answer.contains("ok")) << c.name << ": " << answer;
            EXPECT_EQ(answer["ok"], harness.call(operation("stockProviders"))["ok"]) << c.name;
        }
        EXPECT_EQ(keychain_items(harness), c.after) << c.name;
    }
    const Json last = harness.call(operation("stockProviders"))["ok"];
    EXPECT_EQ(configured_keys(last), "openverse=0 pexels=0 pixabay=0 unsplash=0 freesound=1 ");
    EXPECT_EQ(last[4]["hasAccessToken"], true);
    int status = -1;
    harness.finish(status);
    EXPECT_EQ(status, 0);
}

// What secret-tool finds for the item of pexels' API key: its exit code
// and what it printed.
std::pair<int, std::string> look_up_pexels_key() {
    const auto run = block_on(run_process(
        {.program = "secret-tool", .args = {"lookup", "service", "vantrel-stock", "account", "pexels:apiKey"}}));
    if (!run.ok()) return {-1, run.error().message()};
    return {run->status.code, run->stdout_bytes};
}

TEST(StockOperationsWithTheSecretService, AKeyIsAnItemOtherProgramsFindUntilAnEmptyOneRemovesIt) {
    if (const auto missing = missing_keyring_programs({"secret-tool"})) GTEST_SKIP() << *missing;
    if (!inside_keyring_session()) return;
    TempHome home;
    StockVariablesUnset variables;
    DesktopHarness harness(kDesktopHarnessProgram, {"--system-keychain"});
    harness.tagged("setup");

    const Json stored = harness.call(operation("configureStockProvider", {{"provider", "pexels"}, {"apiKey", "k"}}));
    ASSERT_TRUE(stored.contains("ok")) << stored;
    EXPECT_EQ(stored["ok"][1]["hasApiKey"], true);
    const auto [code, printed] = look_up_pexels_key();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(printed, "k");
    EXPECT_EQ(harness.call(Json{{"inspect", "keychain"}})["ok"], Json()) << "the memory keychain was in use";

    const Json removed = harness.call(operation("configureStockProvider", {{"provider", "pexels"}, {"apiKey", ""}}));
    ASSERT_TRUE(removed.contains("ok")) << removed;
    EXPECT_EQ(removed["ok"][1]["hasApiKey"], false);
    EXPECT_EQ(look_up_pexels_key(), (std::pair<int, std::string>{1, ""}));
    int status = -1;
    harness.finish(status);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vantrel::testing
