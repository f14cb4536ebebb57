#include <gtest/gtest.h>

#include "base/number_parse.h"

namespace vantrel {
namespace {

TEST(ParseU64, StrictDecimal) {
    EXPECT_EQ(MUST(parse_u64("0")), 0u);
    EXPECT_EQ(MUST(parse_u64("+42")), 42u);
    EXPECT_EQ(MUST(parse_u64("18446744073709551615")), 18446744073709551615u);
    for (const char* bad : {"", "+", "-1", " 1", "1 ", "18446744073709551616", "1a", "++1", "0x10"})
        EXPECT_FALSE(parse_u64(bad).ok()) << bad;
}

}  // namespace
}  // namespace vantrel
