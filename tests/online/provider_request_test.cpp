/*
 * Builds provider requests from credentials, a path and query pairs, and compares the result with
 * a table of expected outcomes. Accepted cases check the complete URL and the complete header
 * list, so a missing, extra or reordered header fails as well as a wrong one. Refused cases check
 * the exact message, except where the words come from the URL parser. No request is sent, so the
 * tests need neither a server nor an environment.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "online/provider_request.h"

namespace vantrel::testing {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;
using online::build_provider_request;
using online::QueryPairs;
using online::StockCredentials;

TEST(ProviderRequest, ResolvesThePathAndAddsEachProvidersAuthorisation) {
    struct Case {
        StockCredentials credentials;
        const char* path;
        QueryPairs query;
        const char* url;
        Headers headers;
    };
    // Credentials are written as provider, API key, access token. Query text is form-encoded: a
    // space becomes +, ~ becomes %7E, * - . _ stay, and 雪 becomes its three UTF-8 bytes,
    // %E9%9B%AA. Pixabay's key comes before the caller's pairs. For freesound the access token
    // wins when both secrets are set, giving Bearer ft rather than Token fk.
    const Case cases[] = {
        {{"openverse", "unused", ""}, "v1/images/", {{"q", "sea shore"}, {"page", "2"}},
         "https://api.openverse.org/v1/images/?q=sea+shore&page=2", {}},
        {{"pexels", "pk", ""}, "v1/search", {{"query", "a&b=c/d"}},
         "https://api.pexels.com/v1/search?query=a%26b%3Dc%2Fd", {{"Authorization", "pk"}}},
        {{"pexels", "pk", ""}, "videos/search", {}, "https://api.pexels.com/videos/search", {{"Authorization", "pk"}}},
        {{"pixabay", "xk 1", ""}, "api/", {{"q", "雪"}, {"image_type", "photo"}},
         "https://pixabay.com/api/?key=xk+1&q=%E9%9B%AA&image_type=photo", {}},
        {{"pixabay", "xk", ""}, "api/videos/", {}, "https://pixabay.com/api/videos/?key=xk", {}},
        {{"unsplash", "uk", ""}, "search/photos", {{"query", "*-._~"}},
         "https://api.unsplash.com/search/photos?query=*-._%7E",
         {{"Authorization", "Client-ID uk"}, {"Accept-Version", "v1"}}},
        {{"freesound", "fk", ""}, "apiv2/search/text/", {{"query", "rain"}},
         "https://freesound.org/apiv2/search/text/?query=rain", {{"Authorization", "Token fk"}}},
        {{"freesound", "fk", "ft"}, "apiv2/sounds/1/", {}, "https://freesound.org/apiv2/sounds/1/",
         {{"Authorization", "Bearer ft"}}},
        {{"freesound", "", "ft"}, "apiv2/sounds/1/", {}, "https://freesound.org/apiv2/sounds/1/",
         {{"Authorization", "Bearer ft"}}},
        // Addresses from a provider's answer are used as they are, their query kept.
        {{"pexels", "pk", ""}, "https://player.vimeo.com/external/1.mp4?s=abc", {{"x", "1"}},
         "https://player.vimeo.com/external/1.mp4?s=abc&x=1", {{"Authorization", "pk"}}},
        {{"pixabay", "xk", ""}, "https://cdn.pixabay.com/a.jpg", {},
         "https://cdn.pixabay.com/a.jpg?key=xk", {}},
        {{"unsplash", "uk", ""}, "", {}, "https://api.unsplash.com/",
         {{"Authorization", "Client-ID uk"}, {"Accept-Version", "v1"}}},
        {{"freesound", "fk", ""}, "/apiv2/../x", {}, "https://freesound.org/x", {{"Authorization", "Token fk"}}},
    };
    for (const auto& c : cases) {
        const auto request = build_provider_request(c.credentials, c.path, c.query);
        // An ASSERT, because the lines below dereference the result, which holds a request only on
        // success.
        ASSERT_TRUE(request.ok()) << c.credentials.provider << " " << c.path << ": " << request.error().message();
        EXPECT_EQ(request->url.buffer(), c.url) << c.credentials.provider << " " << c.path;
        EXPECT_EQ(request->headers, c.headers) << c.credentials.provider << " " << c.path;
    }
}

TEST(ProviderRequest, RefusesUnknownProvidersBadPathsAndCredentialsNoHeaderCanCarry) {
    struct Case {
        StockCredentials credentials;
        const char* path;
        const char* error;
    };
    // Provider names are matched by case, so "Pexels" is unknown. The NUL case gives its length of
    // 3 explicitly; built from the bare literal, the string would end at the NUL and become a
    // valid "k". The freesound case shows that the token is checked like the key, and that DEL
    // (0x7F) counts as a control byte.
    const Case cases[] = {
        {{"Pexels", "k", ""}, "v1/search", "未知素材平台"},
        {{"pexels", "k\r\nX-Evil: 1", ""}, "v1/search", "平台凭据格式无效"},
        {{"unsplash", std::string("k\0k", 3), ""}, "search/photos", "平台凭据格式无效"},
        {{"freesound", "", "t\x7f"}, "apiv2/", "平台凭据格式无效"},
    };
    for (const auto& c : cases) {
        const auto request = build_provider_request(c.credentials, c.path, {});
        ASSERT_FALSE(request.ok()) << c.credentials.provider;
        EXPECT_EQ(request.error().message(), c.error) << c.credentials.provider;
    }
    // A path the URL parser refuses fails with the parser's words.
    const auto bad = build_provider_request({"pexels", "k", ""}, "a b", {});
    ASSERT_FALSE(bad.ok());
    // Only the presence of a message is checked, so a change in the parser's wording does not
    // break the test.
    EXPECT_FALSE(bad.error().message().empty());
    // Pixabay's key goes into the query, where it is encoded, never a header.
    const auto pixabay = build_provider_request({"pixabay", "k\r\n", ""}, "api/", {});
    ASSERT_TRUE(pixabay.ok());
    // The line break survives as data: CR becomes %0D and LF becomes %0A.
    EXPECT_EQ(pixabay->url.buffer(), "https://pixabay.com/api/?key=k%0D%0A");
}

}  // namespace
}  // namespace vantrel::testing
