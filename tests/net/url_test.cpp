/*
 * Runs tables of URLs through the parser, the reference resolver and the origin comparison. Every
 * reference is resolved against one shared base and compared as text, and each origin pair is
 * parsed on the spot and compared as a yes or no.
 */
#include "net/url.h"

#include <gtest/gtest.h>

namespace vantrel::net {
namespace {

TEST(Url, ReferencesResolveAgainstTheirBase) {
    const auto base = parse_absolute_url("https://a.example/dir/page?x=1");
    ASSERT_TRUE(base.ok());
    const std::vector<std::pair<const char*, const char*>> cases{
        {"/root", "https://a.example/root"},
        {"next", "https://a.example/dir/next"},
        {"../up?y=2", "https://a.example/up?y=2"},
        {"//b.example/p", "https://b.example/p"},
        {"http://c.example/", "http://c.example/"},
        {"?z", "https://a.example/dir/page?z"},
    };
    for (const auto& [reference, expected] : cases) {
        // The base's last path segment and query give way: from /dir/page?x=1, "next" yields
        // /dir/next, while "?z" keeps /dir/page and drops only x=1.
        const auto resolved = resolve_url_reference(*base, reference);
        ASSERT_TRUE(resolved.ok()) << reference;
        EXPECT_EQ(resolved->buffer(), expected) << reference;
    }
    EXPECT_FALSE(resolve_url_reference(*base, "http://[bad").ok());
    EXPECT_FALSE(parse_absolute_url("/relative").ok());
}

TEST(Url, OriginsCompareSchemeHostAndEffectivePort) {
    const std::vector<std::tuple<const char*, const char*, bool>> cases{
        {"https://A.example/x", "https://a.example:443/y", true},
        {"https://a.example/", "http://a.example/", false},
        {"https://a.example/", "https://a.example:8443/", false},
        {"https://a.example/", "https://b.example/", false},
        {"HTTPS://a.example/", "https://a.example/?q", true},
    };
    // Both parses are dereferenced without a check, so each URL in the table has to parse.
    for (const auto& [a, b, same] : cases)
        EXPECT_EQ(same_origin(*parse_absolute_url(a), *parse_absolute_url(b)), same) << a << " " << b;
}

}  // namespace
}  // namespace vantrel::net
