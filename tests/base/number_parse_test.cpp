/*
 * Pins the exact values parse_u64 and parse_f64 give for good texts and checks that both refuse
 * everything else.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "base/number_parse.h"

namespace vantrel {
namespace {

TEST(ParseU64, StrictDecimal) {
    EXPECT_EQ(MUST(parse_u64("0")), 0u);
    EXPECT_EQ(MUST(parse_u64("+42")), 42u);
    // 2^64 - 1 is the largest value that fits. The same number plus one, ending in 616, is in the
    // bad list: it must fail, not wrap to 0.
    EXPECT_EQ(MUST(parse_u64("18446744073709551615")), 18446744073709551615u);
    for (const char* bad : {"", "+", "-1", " 1", "1 ", "18446744073709551616", "1a", "++1", "0x10"})
        EXPECT_FALSE(parse_u64(bad).ok()) << bad;
}

TEST(ParseF64, DecimalForms) {
    // Range is not an error here: 1e400 is beyond the largest double and gives infinity, 1e-400 is
    // too small and gives 0.
    const std::pair<const char*, double> good[] = {
        {"0", 0.0},      {"+1.5", 1.5},   {"-2", -2.0},   {".5", 0.5},     {"5.", 5.0},
        {"1e3", 1000.0}, {"1E+3", 1000.0}, {"25e-1", 2.5}, {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL},
        {"1e-400", 0.0}, {"InFiNiTy", HUGE_VAL}, {"-inf", -HUGE_VAL},
    };
    for (const auto& [text, expected] : good) EXPECT_EQ(MUST(parse_f64(text)), expected) << text;
    EXPECT_TRUE(std::isnan(MUST(parse_f64("NaN"))));
    // -0.0 == 0.0 holds, so only the sign bit shows that the minus survived.
    EXPECT_TRUE(std::signbit(MUST(parse_f64("-0"))));
    for (const char* bad : {"", "+", "-", ".", "e5", "1e", "1e+", " 1", "1 ", "0x10", "0x1p3", "nan(1)", "infin",
                            "1,5", "--1", "+-1", "1.2.3", "1_000"})
        EXPECT_FALSE(parse_f64(bad).ok()) << bad;
}

}  // namespace
}  // namespace vantrel
