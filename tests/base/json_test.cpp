/*
 * Texts are parsed into Json values, compared, edited and written out again, to pin down what
 * survives the trip: the kind of each number, the order of members and the exact output format.
 * Strictness is checked on the way in, with limits on nesting and refusal of text that a lenient
 * parser might accept.
 */
#include <gtest/gtest.h>

#include "base/json.h"

namespace vantrel {
namespace {

// For texts expected to parse; tests of refusal call parse_json themselves and look at the result.
Json parse(std::string_view text) { return MUST(parse_json(text)); }

TEST(Json, NumberKindsSurviveRoundTrip) {
    // big is 2^64 - 1, the largest unsigned 64-bit value. huge is one more, so it becomes a double
    // and is written as 1.8446744073709552e+19.
    const Json value = parse(R"({"u":1,"d":1.0,"n":-3,"big":18446744073709551615,"huge":18446744073709551616})");
    EXPECT_TRUE(value["u"].is_number_unsigned());
    EXPECT_TRUE(value["d"].is_number_float());
    EXPECT_TRUE(value["n"].is_number_integer() && !value["n"].is_number_unsigned());
    EXPECT_TRUE(value["big"].is_number_unsigned());
    EXPECT_TRUE(value["huge"].is_number_float());
    EXPECT_EQ(to_compact_json(value),
              R"({"u":1,"d":1.0,"n":-3,"big":18446744073709551615,"huge":1.8446744073709552e+19})");
}

TEST(Json, EqualityIsKindSensitiveAndOrderInsensitive) {
    // The last row guards against comparing raw bits: -1 and 18446744073709551615 have the same
    // 64-bit pattern. The accented pair looks alike on screen but differs in code points, and no
    // normalization is applied.
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"3", "3.0", false},
        {"3", "3", true},
        {"1.5", "1.5", true},
        {R"({"a":1,"b":[1,2]})", R"({"b":[1,2],"a":1})", true},
        {R"({"a":1})", R"({"a":1,"b":null})", false},
        {"[1,2]", "[2,1]", false},
        {R"("é")", R"("e\u0301")", false},
        {"null", "false", false},
        {"-1", "18446744073709551615", false},
    };
    for (const auto& c : cases) EXPECT_EQ(json_values_equal(parse(c.a), parse(c.b)), c.equal) << c.a << " vs " << c.b;
    // A non-negative integer built in code is the same value as the parsed one.
    EXPECT_TRUE(json_values_equal(Json(3), parse("3")));
    EXPECT_FALSE(json_values_equal(Json(3), Json(3.0)));
}

TEST(Json, StrictParsingRefusesMalformedText) {
    // 128 nested arrays are the deepest accepted; one more level is refused.
    const std::string deep_ok = std::string(128, '[') + std::string(128, ']');
    const std::string too_deep = std::string(129, '[') + std::string(129, ']');
    EXPECT_TRUE(parse_json(deep_ok).ok());
    EXPECT_FALSE(parse_json(too_deep).ok());
    EXPECT_FALSE(parse_json("\xEF\xBB\xBF{}").ok());
    EXPECT_FALSE(parse_json("{} x").ok());
    EXPECT_FALSE(parse_json("\"\xFF\"").ok());
    EXPECT_FALSE(parse_json("").ok());
    EXPECT_TRUE(parse_json(" \t\r\n{}\n ").ok());
    // Brackets inside strings do not count towards nesting.
    EXPECT_TRUE(parse_json("\"" + std::string(200, '[') + "\"").ok());
    EXPECT_NE(parse_json("[1,").error().message().find("line 1"), std::string::npos);
}

TEST(Json, RepeatedKeyKeepsFirstPositionAndLaterValue) {
    const Json value = parse(R"({"a":1,"b":2,"a":3})");
    EXPECT_EQ(to_compact_json(value), R"({"a":3,"b":2})");
    // The strict variant looks for repeats within one object, so the same key may return in a
    // nested object or in a sibling, as the next line shows.
    EXPECT_FALSE(parse_json_unique_keys(R"({"a":1,"b":2,"a":3})").ok());
    EXPECT_TRUE(parse_json_unique_keys(R"({"a":{"a":1},"b":[{"a":1},{"a":2}]})").ok());
}

TEST(Json, RemoveMovesLastMemberIntoSlot) {
    // Removing b puts the last member, d, in its place: a, d, c. Then c is itself last, so nothing
    // moves. Code that removes members can't count on the order of the rest.
    Json value = parse(R"({"a":1,"b":2,"c":3,"d":4})");
    EXPECT_TRUE(json_remove_member(value, "b"));
    EXPECT_EQ(to_compact_json(value), R"({"a":1,"d":4,"c":3})");
    EXPECT_TRUE(json_remove_member(value, "c"));
    EXPECT_EQ(to_compact_json(value), R"({"a":1,"d":4})");
    EXPECT_FALSE(json_remove_member(value, "zz"));
    EXPECT_TRUE(json_remove_member(value, "a"));
    EXPECT_EQ(to_compact_json(value), R"({"d":4})");
}

TEST(Json, PrettyOutputFormat) {
    Json value = Json::object();
    value["a"] = 1u;
    value["b"] = Json::array();
    value["c"] = Json::object();
    EXPECT_EQ(to_pretty_json(value), "{\n  \"a\": 1,\n  \"b\": [],\n  \"c\": {}\n}");
    EXPECT_EQ(to_pretty_json(parse(R"({"t":"雪\n\"\u0001"})")), "{\n  \"t\": \"雪\\n\\\"\\u0001\"\n}");
    EXPECT_EQ(to_compact_json(Json(1.0)), "1.0");
    EXPECT_EQ(to_compact_json(Json(0.1)), "0.1");
}

}  // namespace
}  // namespace vantrel
