/*
 * Checks how numbers and JSON values are turned into text, and how UTF-8 text is counted, trimmed,
 * cut, validated, repaired and changed in case.
 */
#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/unicode.h"

namespace vantrel {
namespace {

TEST(F64ToString, ShortestPositionalText) {
    // The text is the shortest that reads back as the same double, so 0.1 + 0.2 needs 17 digits.
    // Exponents are written out, and minus zero loses its sign.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1"}, {30.0, "30"}, {0.04, "0.04"}, {2.5, "2.5"}, {-2.5, "-2.5"},
        {0.1, "0.1"}, {0.1 + 0.2, "0.30000000000000004"}, {1e21, "1000000000000000000000"},
        {1500.0, "1500"}, {1e-7, "0.0000001"}, {-0.0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(f64_to_string(c.value), c.text);
}

TEST(JsonValueToString, StoredForm) {
    EXPECT_EQ(json_value_to_string(Json(1920u)), "1920");
    // A double keeps its ".0" here, which sets it apart from an integer; f64_to_string gives "30".
    EXPECT_EQ(json_value_to_string(Json(30.0)), "30.0");
    EXPECT_EQ(json_value_to_string(Json(29.97)), "29.97");
    EXPECT_EQ(json_value_to_string(Json{{"a", "x"}}), R"({"a":"x"})");
}

TEST(Unicode, CountsTrimsAndDecodesLossily) {
    EXPECT_EQ(count_scalar_values("绿色 ok"), 5u);
    EXPECT_EQ(count_scalar_values("😀"), 1u);
    EXPECT_EQ(trim_white_space("\u3000 \t标题\u00a0\n"), "标题");
    EXPECT_EQ(trim_white_space("  "), "");
    EXPECT_EQ(trim_white_space("a b"), "a b");
    EXPECT_EQ(prefix_scalar_values("绿色的", 2), "绿色");
    EXPECT_TRUE(is_valid_utf8("雪"));
    // An overlong form of "/": shaped like a two-byte sequence, but forbidden in UTF-8.
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
    // The literal is split because "\xFFb" would be read as one hex escape.
    EXPECT_EQ(lossy_utf8("a\xFF" "b"), "a\uFFFDb");
    EXPECT_EQ(lossy_utf8("\xE6\x97"), "\uFFFD");  // truncated sequence is one replacement
    EXPECT_EQ(to_lower_unicode("ÄBC Ω"), "äbc ω");
    EXPECT_EQ(to_upper_unicode("äbc ω"), "ÄBC Ω");
    EXPECT_EQ(to_upper_unicode("ß"), "SS");  // full mapping may lengthen the text
}

}  // namespace
}  // namespace vantrel
