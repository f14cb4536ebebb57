#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "base/json_fast_reader.h"

namespace vantrel {
namespace {

// The kind and text of every value, members in order, so that two values
// compare equal only when they are the same to a reader of the document.
std::string described(const Json& value) {
    if (value.is_object()) {
        std::string text = "{";
        for (const auto& [key, member] : value.items()) text += Json(key).dump() + ":" + described(member) + ",";
        return text + "}";
    }
    if (value.is_array()) {
        std::string text = "[";
        for (const Json& element : value) text += described(element) + ",";
        return text + "]";
    }
    return std::string(value.type_name()) + (value.is_number_unsigned() ? "u" : value.is_number_integer() ? "i" : "") +
           ":" + value.dump();
}

TEST(JsonFastReader, ReadsWhatTheGeneralParserReads) {
    const std::vector<std::string> documents = {
        R"({"b":1,"a":2,"c":{"z":[],"y":{}}})",
        R"( [0, -0, 1, -1, 18446744073709551615, 18446744073709551616, -9223372036854775808,
             -9223372036854775809, 1.5, -2.25e3, 1E-2, 0.1, 30.0, 1e308, 2.2250738585072014e-308] )",
        R"({"a":1,"b":2,"a":3})",
        R"(["plain", "esc\"\\\/\b\f\n\r\t", "\u00e9\u4f60\ud83d\ude00", "直接的文字 ✓", ""])",
        R"([true, false, null, {"nested": [[[{"deep": true}]]]}])",
        "\t\r\n 42 \n",
        R"("just a string")",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        const auto quick = read_json_quickly(text);
        ASSERT_TRUE(quick.has_value());
        EXPECT_EQ(described(*quick), described(Json::parse(text)));
    }
}

// Whatever it cannot read exactly so, it leaves to the general parser, whose
// messages explain the fault.
TEST(JsonFastReader, LeavesEveryOtherTextToTheGeneralParser) {
    const std::vector<std::string> texts = {
        "", "  ", "{", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "01", "1.", "-", "+1", ".5", "1e", "tru", "nul",
        "[1] x", "\"unterminated", "\"bad \\x escape\"", "\"\\ud800 alone\"", "\"\\udc00\"", "\"tab\there\"",
        "\"\xC3\x28\"", "\"\xED\xA0\x80\"", "1e400", "{1:2}", "[1 2]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(read_json_quickly(text).has_value());
    }
    const auto refused = parse_json("[1,]");
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message().find("unexpected ']'"), std::string::npos) << refused.error().message();
}

}  // namespace
}  // namespace vantrel
