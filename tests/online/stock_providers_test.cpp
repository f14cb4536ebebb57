/*
 * Pins down the rules about stock providers that need no network: the kinds each one serves, the
 * names of its credential variables, the list shown to users and the addresses it may use. Most
 * checks walk a table of cases and add the failing row to the message, so one run reports each
 * wrong row. The list tests first create a StockCredentialGround, then change its store or the
 * environment and build the list again. The address test parses its text with Boost.URL and passes
 * the parsed URL to the check.
 */
#include <gtest/gtest.h>

#include <boost/url/parse.hpp>

#include "base/json.h"
#include "online/stock_credentials.h"
#include "online/stock_provider_hosts.h"
#include "online/stock_provider_list.h"
#include "online/stock_providers.h"
#include "tests/support/online/in_memory_credential_store.h"
#include "tests/support/scoped_env.h"

namespace vantrel::testing {
namespace {

using online::is_allowed_stock_url;

TEST(StockProviders, ServeExactlyTheKindsOfTheTable) {
    struct Case {
        const char* provider;
        const char* kind;
        bool served;
    };
    // Provider and kind must match exactly. "Pexels" and "Image" differ only in case and are not
    // served, and a provider outside the table, such as "wikimedia", answers false instead of
    // failing.
    const Case cases[] = {
        {"openverse", "image", true},  {"openverse", "video", false}, {"pexels", "image", true},
        {"pexels", "video", true},     {"pexels", "audio", false},    {"pixabay", "video", true},
        {"pixabay", "music", false},   {"unsplash", "image", true},   {"unsplash", "video", false},
        {"freesound", "audio", true},  {"freesound", "music", true},  {"freesound", "image", false},
        {"Pexels", "image", false},    {"wikimedia", "image", false}, {"pexels", "Image", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(online::provider_supports_kind(c.provider, c.kind), c.served) << c.provider << " " << c.kind;
}

TEST(StockProviders, CredentialVariablesAreNamedByProviderAndKind) {
    // The provider id is upper-cased between the fixed prefix and the suffix chosen by the
    // credential kind, so "pexels" with "apiKey" ends in PEXELS_API_KEY.
    EXPECT_EQ(online::stock_credential_env_name("pexels", "apiKey"), "VANTREL_STOCK_PEXELS_API_KEY");
    EXPECT_EQ(online::stock_credential_env_name("freesound", "accessToken"), "VANTREL_STOCK_FREESOUND_ACCESS_TOKEN");
    // Any kind but "apiKey" names the token variable.
    EXPECT_EQ(online::stock_credential_env_name("openverse", "other"), "VANTREL_STOCK_OPENVERSE_ACCESS_TOKEN");
}

TEST(StockProviderList, ListsTheFiveProvidersInTableOrderWithoutCredentials) {
    StockCredentialGround ground;
    // Comparing the whole text also fixes the member order, the indentation and the explicit
    // nulls. Openverse names a key variable although it requires no key, and only Freesound names
    // an access token variable.
    EXPECT_EQ(to_pretty_json(online::list_stock_providers()), R"([
  {
    "provider": "openverse",
    "kinds": [
      "image"
    ],
    "hasApiKey": false,
    "requiresApiKey": false,
    "hasAccessToken": false,
    "apiKeyEnv": "VANTREL_STOCK_OPENVERSE_API_KEY",
    "accessTokenEnv": null,
    "note": "无需 API Key；目前只检索 Wikimedia 标记为 CC0 的图片，使用前仍需核对来源页许可。"
  },
  {
    "provider": "pexels",
    "kinds": [
      "image",
      "video"
    ],
    "hasApiKey": false,
    "requiresApiKey": true,
    "hasAccessToken": false,
    "apiKeyEnv": "VANTREL_STOCK_PEXELS_API_KEY",
    "accessTokenEnv": null,
    "note": "免费 API；平台目前暂停发放新 Key，已有 Key 可继续配置。"
  },
  {
    "provider": "pixabay",
    "kinds": [
      "image",
      "video"
    ],
    "hasApiKey": false,
    "requiresApiKey": true,
    "hasAccessToken": false,
    "apiKeyEnv": "VANTREL_STOCK_PIXABAY_API_KEY",
    "accessTokenEnv": null,
    "note": "免费图片/视频 API；需申请 Key，搜索结果需展示来源。"
  },
  {
    "provider": "unsplash",
    "kinds": [
      "image"
    ],
    "hasApiKey": false,
    "requiresApiKey": true,
    "hasAccessToken": false,
    "apiKeyEnv": "VANTREL_STOCK_UNSPLASH_API_KEY",
    "accessTokenEnv": null,
    "note": "需遵守 API 展示、署名和下载统计要求；不建议要求普通用户申请开发者 Key。"
  },
  {
    "provider": "freesound",
    "kinds": [
      "audio",
      "music"
    ],
    "hasApiKey": false,
    "requiresApiKey": true,
    "hasAccessToken": false,
    "apiKeyEnv": "VANTREL_STOCK_FREESOUND_API_KEY",
    "accessTokenEnv": "VANTREL_STOCK_FREESOUND_ACCESS_TOKEN",
    "note": "声音/循环片段；免费 API 仅限非商业用途，原件需 OAuth accessToken。"
  }
])");
}

TEST(StockProviderList, ShowsPresenceAfreshAndNeverAValue) {
    StockCredentialGround ground;
    ground.store().items["freesound:accessToken"] = "stored-token";
    // Unsplash has no access token variable in the list, so a token stored for it must not turn
    // its hasAccessToken on. The fourth pair below stays {false, false}.
    ground.store().items["unsplash:accessToken"] = "ignored-token";
    ScopedEnv openverse("VANTREL_STOCK_OPENVERSE_API_KEY", "env-openverse");
    // Builds the list anew on each call, so a second call shows credentials changed in between.
    const auto presence = [] {
        std::vector<std::pair<bool, bool>> flags;
        const Json list = online::list_stock_providers();
        // "-token" and "env-" occur in the planted values but not in the variable names, which are
        // upper case with underscores, so a hit means that a value was printed.
        EXPECT_EQ(to_compact_json(list).find("-token"), std::string::npos) << list;
        EXPECT_EQ(to_compact_json(list).find("env-"), std::string::npos) << list;
        for (const Json& entry : list) flags.emplace_back(entry["hasApiKey"], entry["hasAccessToken"]);
        return flags;
    };
    using Flags = std::vector<std::pair<bool, bool>>;
    // The pairs are (hasApiKey, hasAccessToken) in table order: openverse, pexels, pixabay,
    // unsplash, freesound. Openverse's key comes from the environment and Freesound's token from
    // the store, so both sources count.
    EXPECT_EQ(presence(), (Flags{{true, false}, {false, false}, {false, false}, {false, false}, {false, true}}));
    ground.store().items["pexels:apiKey"] = "stored-key";
    ground.store().items.erase("freesound:accessToken");
    // The new Pexels key turns the second pair to {true, false}, and the erased Freesound token
    // clears the last one. A list remembered from the first call would fail here.
    EXPECT_EQ(presence(), (Flags{{true, false}, {true, false}, {false, false}, {false, false}, {false, false}}));
}

TEST(StockProviderHosts, AllowOnlyHttpsOnThePortOfHttpsWithoutUserToListedHosts) {
    struct Case {
        const char* address;
        const char* provider;
        bool allowed;
    };
    // Scheme and host ignore case, while the provider name does not. For Pexels, a host under
    // vimeocdn.com needs a non-empty label before the dot, so "player." and "a.b." pass but the
    // bare domain, ".vimeocdn.com" and "evilvimeocdn.com" do not. Port 443 may be written out. In
    // the last row %2E decodes to a dot, which makes the host end in evil.example.
    const Case cases[] = {
        {"https://api.pexels.com/v1/search", "pexels", true},
        {"https://images.pexels.com/photos/1/a.jpeg?w=10", "pexels", true},
        {"https://player.vimeo.com/external/1.hd.mp4", "pexels", true},
        {"https://player.vimeo.com:443/x", "pexels", true},
        {"HTTPS://Images.Pexels.COM/x", "pexels", true},
        {"http://images.pexels.com/x", "pexels", false},
        {"https://images.pexels.com:8443/x", "pexels", false},
        {"https://user@images.pexels.com/x", "pexels", false},
        {"https://:secret@images.pexels.com/x", "pexels", false},
        {"https://images.pexels.com.evil.example/x", "pexels", false},
        {"https://pexels.com/x", "pexels", false},
        {"https://vod-progressive.akamaized.net/x", "pexels", false},
        {"https://player.vimeocdn.com/x", "pexels", true},
        {"https://a.b.vimeocdn.com/x", "pexels", true},
        {"https://vimeocdn.com/x", "pexels", false},
        {"https://.vimeocdn.com/x", "pexels", false},
        {"https://evilvimeocdn.com/x", "pexels", false},
        {"https://player.vimeocdn.com/x", "pixabay", false},
        {"https://images.pexels.com/x", "unsplash", false},
        {"https://api.openverse.org/v1/images/", "openverse", true},
        {"https://upload.wikimedia.org/a.jpg", "openverse", true},
        {"https://commons.wikimedia.org/wiki/File:A.jpg", "openverse", true},
        {"https://en.wikipedia.org/wiki/A", "openverse", false},
        {"https://pixabay.com/api/", "pixabay", true},
        {"https://cdn.pixabay.com/photo/a.jpg", "pixabay", true},
        {"https://www.pixabay.com/", "pixabay", false},
        {"https://api.unsplash.com/photos", "unsplash", true},
        {"https://images.unsplash.com/photo-1", "unsplash", true},
        {"https://unsplash.com/@someone", "unsplash", true},
        {"https://freesound.org/apiv2/", "freesound", true},
        {"https://www.freesound.org/people/a/", "freesound", true},
        {"https://cdn.freesound.org/previews/1.mp3", "freesound", true},
        {"https://freesound.org/", "Freesound", false},
        {"https://freesound.org/", "wikimedia", false},
        {"https://images.pexels.com%2Eevil.example/x", "pexels", false},
    };
    for (const auto& c : cases) {
        const auto url = boost::urls::parse_uri(c.address);
        // Each address must parse, because the URL is dereferenced next and a refusal has to come
        // from the host rules, not from bad syntax.
        ASSERT_TRUE(url) << c.address;
        EXPECT_EQ(is_allowed_stock_url(*url, c.provider), c.allowed) << c.address << " for " << c.provider;
    }
}

}  // namespace
}  // namespace vantrel::testing
