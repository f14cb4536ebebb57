/*
 * Checks the reading of RFC 3339 times into milliseconds since 1970, negative before it, and the
 * way back to text.
 */
#include <gtest/gtest.h>

#include "base/time.h"

namespace vantrel {
namespace {

TEST(ParseRfc3339, ReadsOffsetsAndFractionsAndRefusesOtherText) {
    // Digits past the third are cut, not rounded: .7899 gives 789. An offset is subtracted, so
    // 20:34:56+08:00 is 12:34:56Z.
    const struct {
        const char* text;
        std::optional<std::int64_t> millis;
    } cases[] = {
        {"1970-01-01T00:00:00.000Z", 0},
        {"2024-03-01T12:34:56.789Z", 1709296496789},
        {"2024-03-01T12:34:56.7899Z", 1709296496789},
        {"2024-03-01T20:34:56+08:00", 1709296496000},
        {"1969-12-31T23:59:59.500Z", -500},
        {"2024-02-30T00:00:00Z", std::nullopt},
        {"2024-03-01 12:34:56", std::nullopt},
        {"2024-03-01T12:34:56.Z", std::nullopt},
        {"not a time", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_rfc3339_millis(c.text), c.millis) << c.text;
    const std::string now = now_rfc3339();
    // The formatter takes seconds and nanoseconds: 1709296496789 would split into 1709296496 and
    // 789000000.
    EXPECT_EQ(format_rfc3339_millis(*parse_rfc3339_millis(now) / 1000, (*parse_rfc3339_millis(now) % 1000) * 1000000),
              now);
}

}  // namespace
}  // namespace vantrel
