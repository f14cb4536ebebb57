// The Secret Service itself: each test runs again inside a private session
// (tests/support/keyring_session.h) and does its work there. Skipped where
// the programs are missing.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json.h"
#include "base/process.h"
#include "base/runtime.h"
#include "online/configure_stock_provider.h"
#include "online/secret_service_store.h"
#include "online/stock_credentials.h"
#include "tests/support/keyring_session.h"
#include "tests/support/online/in_memory_credential_store.h"
#include "tests/support/scoped_env.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

// Locks the collection behind the "default" alias by calling the service through dbus-send. With
// --print-reply the program waits for the answer, so the call has been handled before the test
// reads again. The ASSERT below leaves only this helper on failure; the calling test carries on.
void lock_default_collection() {
    const auto run = block_on(run_process({.program = "dbus-send",
                                           .args = {"--session", "--print-reply", "--dest=org.freedesktop.secrets",
                                                    "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                                                    "array:objpath:/org/freedesktop/secrets/aliases/default"}}));
    // A program that ran and failed is reported by its stderr, one that could not be run by the
    // error of run_process.
    ASSERT_TRUE(run.ok() && run->status.success()) << (run.ok() ? run->stderr_bytes : run.error().full_text());
}

class SecretService : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running.
        if (const auto missing = missing_keyring_programs()) GTEST_SKIP() << *missing;
    }
    // Held as a member so that it lasts for the whole test body.
    StockVariablesUnset variables_;
};

TEST_F(SecretService, StoresReadsReplacesAndRemovesARealItem) {
    // False in the outer run, which ends here; the steps below belong to the run inside the
    // private session.
    if (!inside_keyring_session()) return;
    online::SecretServiceStore store;
    using Secret = std::optional<std::string>;
    // An absent item is a successful read with no value, not an error.
    EXPECT_EQ(MUST(store.read("pexels:apiKey")), Secret());
    MUST(store.store("pexels:apiKey", "first"));
    EXPECT_EQ(MUST(store.read("pexels:apiKey")), Secret("first"));
    // Storing under an account that already has an item replaces its secret, so no removal is
    // needed first.
    MUST(store.store("pexels:apiKey", "second"));
    EXPECT_EQ(MUST(store.read("pexels:apiKey")), Secret("second"));
    // Service and account both name the item.
    EXPECT_EQ(MUST(store.read("pexels:accessToken")), Secret());
    EXPECT_EQ(MUST(online::SecretServiceStore("another-service").read("pexels:apiKey")), Secret());

    EXPECT_TRUE(MUST(store.remove("pexels:apiKey")));
    EXPECT_EQ(MUST(store.read("pexels:apiKey")), Secret());
    // The result of remove tells whether there was an item, so a second removal succeeds with
    // false.
    EXPECT_FALSE(MUST(store.remove("pexels:apiKey")));
}

TEST_F(SecretService, TheProgramCountsAConfiguredItemWhenItsVariableIsBlank) {
    if (!inside_keyring_session()) return;
    TempHome home;
    ScopedEnv blank("VANTREL_STOCK_PIXABAY_API_KEY", "   ");
    // The key is trimmed before it is stored. The read below would show any spaces left in the
    // item, since stored secrets are returned as they are.
    MUST(online::configureStockProvider(Json{{"provider", "pixabay"}, {"apiKey", "  keyring-secret  "}}));
    EXPECT_EQ(online::read_stock_credential("pixabay", "apiKey"), "keyring-secret");

    const Finished listed = run_program({"tool", "list_stock_providers"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // The listing may say that a key exists but must not print it.
    EXPECT_EQ(listed.out.find("keyring-secret"), std::string::npos) << listed.out;
    const Json list = MUST(parse_json(listed.out));
    // Pixabay is expected third in the list; a change in the provider order has to be followed
    // here and below.
    EXPECT_EQ(list[2]["provider"], "pixabay");
    EXPECT_EQ(list[2]["hasApiKey"], true);

    // An empty apiKey removes the stored item.
    MUST(online::configureStockProvider(Json{{"provider", "pixabay"}, {"apiKey", ""}}));
    const Json after = MUST(parse_json(run_program({"tool", "list_stock_providers"}).out));
    EXPECT_EQ(after[2]["hasApiKey"], false);
}

TEST_F(SecretService, ALockedCollectionReadsAsEmptyWithoutAPrompt) {
    if (!inside_keyring_session()) return;
    online::SecretServiceStore store;
    MUST(store.store("unsplash:apiKey", "locked-away"));
    lock_default_collection();
    // The store itself reports a locked collection as an error. The two calls below turn that into
    // an empty credential and then into an unavailable provider.
    EXPECT_FALSE(store.read("unsplash:apiKey").ok());
    EXPECT_EQ(online::read_stock_credential("unsplash", "apiKey"), "");
    EXPECT_EQ(online::load_stock_credentials("unsplash").error().message(), "此素材来源暂不可用，请尝试其他来源");
}

TEST(SecretServiceWithoutBus, ReadsAreEmptyAndChangesFailWithTheLibrarysWords) {
    TempDir dir;
    StockVariablesUnset variables;
    // The address names a socket inside a new temporary folder where nothing listens, so
    // connecting to the bus fails.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir.path() / "no-bus").string());
    EXPECT_EQ(online::read_stock_credential("pexels", "apiKey"), "");
    const auto stored = online::configureStockProvider(Json{{"provider", "pexels"}, {"apiKey", "k"}});
    ASSERT_FALSE(stored.ok());
    EXPECT_FALSE(stored.error().message().empty());
    // A failed store must not borrow the fixed message of a failed removal, which is what the
    // empty key below produces.
    EXPECT_NE(stored.error().message(), "无法移除系统钥匙串中的登录凭据");
    EXPECT_EQ(online::configureStockProvider(Json{{"provider", "pexels"}, {"apiKey", ""}}).error().message(),
              "无法移除系统钥匙串中的登录凭据");
}

}  // namespace
}  // namespace vantrel::testing
