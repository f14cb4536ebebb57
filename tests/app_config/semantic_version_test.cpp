/*
 * Tests parsing, printing and ordering of semantic versions. Accepted texts must print back
 * unchanged, refused ones must be quoted in the error, and precedence is checked along an
 * ascending list.
 */
#include "app_config/semantic_version.h"

#include <gtest/gtest.h>

namespace vantrel::app_config {
namespace {

TEST(SemanticVersion, ParsesStrictVersions) {
    // "1.2.3-0-x" is valid although it starts with a zero: the hyphen and letter make "0-x" a
    // textual identifier, and the ban on leading zeros covers numeric ones such as "01".
    for (const char* text : {"0.10.15", "1.2.3-alpha.1", "1.2.3+build.5", "1.0.0-rc.1+sha.0abc", "1.2.3-0-x", "0.0.0"}) {
        const auto version = parse_semantic_version(text);
        ASSERT_TRUE(version.ok()) << text;
        EXPECT_EQ(version->to_string(), text);
    }
    const auto version = MUST(parse_semantic_version("0.10.15"));
    EXPECT_EQ(std::tie(version.major, version.minor, version.patch), std::make_tuple(0u, 10u, 15u));
}

TEST(SemanticVersion, RefusesWhatIsNotASemanticVersion) {
    // The last text has the right shape, but its major number has twenty nines and exceeds 64
    // bits, so it must be refused, not wrapped.
    for (const char* text : {"", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-01", "1.2.3+",
                             "1.2.3-a..b", "1.2.3 ", "1.2.x", "-1.2.3", "1.2.3-ä", "99999999999999999999.0.0"}) {
        const auto version = parse_semantic_version(text);
        ASSERT_FALSE(version.ok()) << text;
        EXPECT_EQ(version.error().message(), "not a semantic version: \"" + std::string(text) + "\"");
    }
}

TEST(SemanticVersion, OrdersByPrecedence) {
    // Each ranks below the next.
    const char* ascending[] = {"0.10.14",      "0.10.15-alpha", "0.10.15-alpha.1", "0.10.15-alpha.beta",
                               "0.10.15-beta", "0.10.15-beta.2", "0.10.15-beta.11", "0.10.15-rc.1",
                               "0.10.15",      "0.10.16",       "0.11.0",          "1.0.0"};
    // Comparing neighbours both ways also catches a comparison that ignores its argument order.
    // beta.2 before beta.11 needs numeric comparison; as text, "11" would come first.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        const auto lower = MUST(parse_semantic_version(ascending[i]));
        const auto higher = MUST(parse_semantic_version(ascending[i + 1]));
        EXPECT_EQ(compare_semantic_versions(lower, higher), std::strong_ordering::less) << ascending[i];
        EXPECT_EQ(compare_semantic_versions(higher, lower), std::strong_ordering::greater) << ascending[i];
    }
    // Build metadata takes no part in precedence.
    EXPECT_EQ(compare_semantic_versions(MUST(parse_semantic_version("1.2.3+a")), MUST(parse_semantic_version("1.2.3+b"))),
              std::strong_ordering::equal);
}

}  // namespace
}  // namespace vantrel::app_config
