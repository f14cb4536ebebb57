/*
 * Checks how credentials for stock media providers are stored, replaced and removed, using an
 * in-memory store in place of the system's keychain. Each table row fills the store, makes one
 * call and compares both the answer and the entire store afterwards. A success answers the
 * provider list as it stands after the change, and a failure answers a message. The later tests
 * look at the flags in that list and at a store that refuses to work.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/json.h"
#include "online/configure_stock_provider.h"
#include "online/stock_provider_list.h"
#include "tests/support/online/in_memory_credential_store.h"
#include "tests/support/scoped_env.h"

namespace vantrel::testing {
namespace {

using Items = std::map<std::string, std::string>;
using online::configureStockProvider;

Json args(const char* text) { return MUST(parse_json(text)); }

TEST(ConfigureStockProvider, StoresRemovesOrRefusesEachKindInTurn) {
    // The limit is 8192 bytes and is applied after trimming: the row with two blanks on each side
    // passes 8196 bytes in and still succeeds.
    const std::string key_8192(8192, 'k');
    const std::string key_8193(8193, 'k');
    struct Case {
        const char* name;
        Items before;
        Json arguments;
        const char* error;  // empty: succeeds
        Items after;
    };
    // A member that is absent leaves its credential alone, one that is blank after trimming
    // removes it, and null counts as present and has the wrong type. The provider is checked
    // first, then whether it takes that kind of credential, and only then the value, so pexels
    // with accessToken 3 is refused for the kind. The apiKey is stored before the accessToken is
    // looked at, and a failure of the second does not undo the first.
    const Case cases[] = {
        {"stores trimmed", {}, args(R"({"provider":"pexels","apiKey":"  k  ","uiLocale":"en"})"), "",
         {{"pexels:apiKey", "k"}}},
        {"replaces", {{"pexels:apiKey", "old"}}, args(R"({"provider":"pexels","apiKey":"new"})"), "",
         {{"pexels:apiKey", "new"}}},
        {"outer line breaks trimmed", {}, args(R"({"provider":"pixabay","apiKey":"\r\n\tk\n"})"), "",
         {{"pixabay:apiKey", "k"}}},
        {"empty removes", {{"pexels:apiKey", "old"}, {"pixabay:apiKey", "p"}},
         args(R"({"provider":"pexels","apiKey":""})"), "", {{"pixabay:apiKey", "p"}}},
        {"blank removes", {{"unsplash:apiKey", "old"}}, args(R"({"provider":"unsplash","apiKey":"   "})"), "", {}},
        {"removing nothing succeeds", {}, args(R"({"provider":"pexels","apiKey":""})"), "", {}},
        {"no credential members changes nothing", {{"freesound:apiKey", "k"}}, args(R"({"provider":"freesound"})"),
         "", {{"freesound:apiKey", "k"}}},
        {"freesound takes both", {},
         args(R"({"provider":"freesound","apiKey":"k","accessToken":"t"})"), "",
         {{"freesound:apiKey", "k"}, {"freesound:accessToken", "t"}}},
        {"8192 bytes pass", {}, Json{{"provider", "pexels"}, {"apiKey", "  " + key_8192 + "  "}}, "",
         {{"pexels:apiKey", key_8192}}},
        {"8193 bytes fail", {}, Json{{"provider", "pexels"}, {"apiKey", key_8193}}, "凭据格式无效", {}},
        {"inner tab fails", {}, args(R"({"provider":"pexels","apiKey":"a\tb"})"), "凭据格式无效", {}},
        {"inner line break fails", {}, args(R"({"provider":"pexels","apiKey":"a\nb"})"), "凭据格式无效", {}},
        {"C1 control fails", {}, args(R"({"provider":"pexels","apiKey":"a\u0085b"})"), "凭据格式无效", {}},
        {"DEL fails", {}, args(R"({"provider":"pexels","apiKey":"a\u007fb"})"), "凭据格式无效", {}},
        {"non-ASCII passes", {}, args(R"({"provider":"pexels","apiKey":"ключ\u00a0é"})"), "",
         {{"pexels:apiKey", "ключ\u00a0é"}}},
        {"openverse", {}, args(R"({"provider":"openverse","apiKey":"k"})"), "此平台无需配置凭据", {}},
        {"unknown provider", {}, args(R"({"provider":"Pexels","apiKey":"k"})"), "此平台无需配置凭据", {}},
        {"provider missing", {}, args(R"({"apiKey":"k"})"), "缺少字段 provider", {}},
        {"provider not a text", {}, args(R"({"provider":3})"), "缺少字段 provider", {}},
        {"arguments not an object", {}, args(R"(["pexels"])"), "缺少字段 provider", {}},
        {"unsplash accessToken refused", {}, args(R"({"provider":"unsplash","accessToken":"t"})"),
         "此平台不支持 accessToken 配置", {}},
        {"pexels accessToken refused before its value", {}, args(R"({"provider":"pexels","accessToken":3})"),
         "此平台不支持 accessToken 配置", {}},
        {"numeric apiKey", {}, args(R"({"provider":"freesound","apiKey":12})"), "凭据必须是字符串", {}},
        {"null apiKey is present", {{"pixabay:apiKey", "k"}}, args(R"({"provider":"pixabay","apiKey":null})"),
         "凭据必须是字符串", {{"pixabay:apiKey", "k"}}},
        {"apiKey stays when accessToken fails", {},
         args(R"({"provider":"pexels","apiKey":"k","accessToken":"t"})"), "此平台不支持 accessToken 配置",
         {{"pexels:apiKey", "k"}}},
        {"freesound apiKey stays when its token fails", {},
         args(R"({"provider":"freesound","apiKey":"k","accessToken":"a\u0001"})"), "凭据格式无效",
         {{"freesound:apiKey", "k"}}},
    };
    for (const auto& c : cases) {
        // A new store for each row, so nothing carries over and the rows can stand in any order.
        StockCredentialGround ground;
        ground.store().items = c.before;
        const auto answer = configureStockProvider(c.arguments);
        // Looks at the first character of the message: an empty string has only its terminating
        // zero there, which marks the rows that succeed.
        if (*c.error) {
            ASSERT_FALSE(answer.ok()) << c.name;
            EXPECT_EQ(answer.error().message(), c.error) << c.name;
        } else {
            ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error().message();
            // The expected list is read now, after the call, so an answer built before the change
            // would differ wherever the change alters a flag.
            EXPECT_EQ(to_compact_json(*answer), to_compact_json(online::list_stock_providers())) << c.name;
        }
        // Compared after failures too, and as a whole map, so a half-finished change or an item
        // under an unexpected name shows up.
        EXPECT_EQ(ground.store().items, c.after) << c.name;
    }
}

TEST(ConfigureStockProvider, AnswersTheListReadAfterTheChange) {
    StockCredentialGround ground;
    const Json list = MUST(configureStockProvider(args(R"({"provider":"freesound","accessToken":"t"})")));
    // The list is read by position: freesound is at index 4 and unsplash, used below, at index 3.
    // A change in the provider order has to be followed here.
    EXPECT_EQ(list[4]["provider"], "freesound");
    EXPECT_EQ(list[4]["hasAccessToken"], true);
    EXPECT_EQ(list[4]["hasApiKey"], false);
    // The credential is searched for with its quotes, because a bare t also occurs in other words
    // of the list, such as "true".
    EXPECT_EQ(to_compact_json(list).find("\"t\""), std::string::npos);

    // The variable still counts after its stored item is removed.
    ScopedEnv variable("VANTREL_STOCK_UNSPLASH_API_KEY", "env");
    ground.store().items["unsplash:apiKey"] = "stored";
    const Json after = MUST(configureStockProvider(args(R"({"provider":"unsplash","apiKey":" "})")));
    // The flag tells whether a key is available from any source, so it can stay true right after a
    // successful removal.
    EXPECT_EQ(after[3]["hasApiKey"], true);
    EXPECT_TRUE(ground.store().items.count("unsplash:apiKey") == 0);
}

TEST(ConfigureStockProvider, StoreFailuresSayWhatFailed) {
    StockCredentialGround ground;
    ground.store().items["pexels:apiKey"] = "old";
    ground.store().fail_removes = true;
    EXPECT_EQ(configureStockProvider(args(R"({"provider":"pexels","apiKey":""})")).error().message(),
              "无法移除系统钥匙串中的登录凭据");
    // Removals keep failing from above, so the different message below shows that replacing a key
    // does not remove the old one first.
    ground.store().fail_stores = true;
    // Storing fails with the store's own words.
    EXPECT_EQ(configureStockProvider(args(R"({"provider":"pexels","apiKey":"new"})")).error().message(),
              "store refused");
    // Neither failed call has touched the old key, so the user keeps a working credential.
    EXPECT_EQ(ground.store().items, (Items{{"pexels:apiKey", "old"}}));
}

}  // namespace
}  // namespace vantrel::testing
