/*
 * Checks where a stock credential is read from and which credentials a provider needs before it
 * loads. An environment variable is tried first and the credential store second, where items are
 * keyed by provider and field, as in "pixabay:apiKey". Every case builds its own
 * StockCredentialGround, so stored items do not carry over from one case to the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "online/stock_credentials.h"
#include "tests/support/online/in_memory_credential_store.h"
#include "tests/support/scoped_env.h"

namespace vantrel::testing {
namespace {

using online::load_stock_credentials;
using online::read_stock_credential;

TEST(StockCredentials, TheEnvironmentComesFirstThenTheStoredItem) {
    struct Case {
        const char* name;
        std::optional<std::string> variable;
        std::optional<std::string> stored;
        const char* expected;
    };
    // Only the variable is trimmed: "  k  " gives "k", while the stored " spaced " keeps its
    // spaces. Trimming covers Unicode white space such as U+3000. A variable that is empty, blank
    // or not valid UTF-8 (the byte FF never occurs in UTF-8) counts as unset, so the stored item
    // is used.
    const Case cases[] = {
        {"variable trimmed", "  k  ", std::nullopt, "k"},
        {"variable over a different item", "from-env", "from-store", "from-env"},
        {"blank variable falls back", " \t\n ", "from-store", "from-store"},
        {"empty variable falls back", "", "from-store", "from-store"},
        {"non-UTF-8 variable falls back", "k\xff", "from-store", "from-store"},
        {"unset variable", std::nullopt, "from-store", "from-store"},
        {"stored item as stored", std::nullopt, " spaced ", " spaced "},
        {"nothing anywhere", std::nullopt, std::nullopt, ""},
        {"ideographic space is white space", "\u3000k\u3000", std::nullopt, "k"},
    };
    for (const auto& c : cases) {
        StockCredentialGround ground;
        ScopedEnv variable("VANTREL_STOCK_PIXABAY_API_KEY", c.variable);
        // Without a stored value no item is created, which differs from an item holding an empty
        // string.
        if (c.stored) ground.store().items["pixabay:apiKey"] = *c.stored;
        EXPECT_EQ(read_stock_credential("pixabay", "apiKey"), c.expected) << c.name;
    }
}

TEST(StockCredentials, AStoreThatCannotBeReadCountsAsNoCredential) {
    StockCredentialGround ground;
    ground.store().items["pexels:apiKey"] = "stored";
    // The item is there but cannot be read, so the empty result below comes from the failed read
    // and not from a missing item.
    ground.store().fail_reads = true;
    EXPECT_EQ(read_stock_credential("pexels", "apiKey"), "");
    EXPECT_EQ(load_stock_credentials("pexels").error().message(), "此素材来源暂不可用，请尝试其他来源");
    ScopedEnv variable("VANTREL_STOCK_PEXELS_API_KEY", "env");
    // A usable variable gives the credential even while the store fails.
    EXPECT_EQ(read_stock_credential("pexels", "apiKey"), "env");
}

TEST(StockCredentials, LoadingRefusesUnknownAndUnconfiguredProviders) {
    struct Case {
        const char* provider;
        std::vector<std::pair<std::string, std::string>> stored;
        const char* error;  // empty: loads
        const char* api_key;
        const char* access_token;
        // The expected original_available; compared only for cases that load.
        bool original;
    };
    // Openverse loads with nothing stored. Pexels and unsplash need an API key, and a token alone
    // does not do. Freesound loads with either secret, but its original needs the token: the key
    // alone gives original false. The token stored for pexels is not loaded, so access_token stays
    // empty there.
    const Case cases[] = {
        {"Pexels", {{"Pexels:apiKey", "k"}}, "未知素材平台", "", "", false},
        {"pexels", {}, "此素材来源暂不可用，请尝试其他来源", "", "", false},
        {"openverse", {}, "", "", "", true},
        {"openverse", {{"openverse:apiKey", "unused"}}, "", "unused", "", true},
        {"pexels", {{"pexels:apiKey", "k"}, {"pexels:accessToken", "t"}}, "", "k", "", true},
        {"unsplash", {{"unsplash:accessToken", "t"}}, "此素材来源暂不可用，请尝试其他来源", "", "", false},
        {"freesound", {{"freesound:accessToken", "t"}}, "", "", "t", true},
        {"freesound", {{"freesound:apiKey", "k"}}, "", "k", "", false},
        {"freesound", {{"freesound:apiKey", "k"}, {"freesound:accessToken", "t"}}, "", "k", "t", true},
    };
    for (const auto& c : cases) {
        StockCredentialGround ground;
        for (const auto& [account, secret] : c.stored) ground.store().items[account] = secret;
        const auto loaded = load_stock_credentials(c.provider);
        // Several cases share a provider, so the number of stored items is added to tell them
        // apart in a failure.
        const std::string label = std::string(c.provider) + " with " + std::to_string(c.stored.size()) + " items";
        if (*c.error) {
            ASSERT_FALSE(loaded.ok()) << label;
            EXPECT_EQ(loaded.error().message(), c.error) << label;
            // A refused case has no credentials to compare, and dereferencing the result below
            // would be invalid.
            continue;
        }
        ASSERT_TRUE(loaded.ok()) << label << ": " << loaded.error().message();
        EXPECT_EQ(loaded->provider, c.provider) << label;
        EXPECT_EQ(loaded->api_key, c.api_key) << label;
        EXPECT_EQ(loaded->access_token, c.access_token) << label;
        EXPECT_EQ(online::original_available(*loaded), c.original) << label;
    }
}

}  // namespace
}  // namespace vantrel::testing
