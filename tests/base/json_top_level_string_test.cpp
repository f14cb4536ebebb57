/*
 * A scanner looks for one string member of the outermost object without needing the whole
 * document. The table pairs texts with the outcome and the text expected, separating a member that
 * is absent from input that stops too early and from input that is wrong.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/json_top_level_string.h"

namespace vantrel {
namespace {

using ScanOutcome = TopLevelString::Outcome;

TEST(TopLevelString, FindsTheMemberPastValuesThatLookLikeIt) {
    // The id stays empty for every outcome but found.
    struct Case {
        std::string text;
        ScanOutcome outcome;
        std::string id;
    };
    // In the path row the value ends in an escaped backslash, so the quote after it closes the
    // string. An id that is a number counts as absent, not as malformed. A text cut off inside a
    // key, a value or an array is incomplete, since more bytes could still complete it.
    const Case cases[] = {
        {R"({"id":"p1","name":"x"})", ScanOutcome::found, "p1"},
        {"  {\n  \"name\" : \"x\" ,\n  \"id\" : \"p2\"\n}", ScanOutcome::found, "p2"},
        // Keys and texts named "id" inside nested values are not the member.
        {R"({"history":[{"id":"old","t":{"id":"older"}}],"id":"p3"})", ScanOutcome::found, "p3"},
        {R"({"name":"a \"id\":\"fake\" } ] {","id":"p4"})", ScanOutcome::found, "p4"},
        {R"({"path":"C:\\","id":"p5"})", ScanOutcome::found, "p5"},
        {R"({"n":-1.5e3,"t":true,"z":null,"id":"p6"})", ScanOutcome::found, "p6"},
        // Escapes are decoded in the key and in the value.
        {R"({"\u0069d":"p\u0037"})", ScanOutcome::found, "p7"},
        {R"({"id":7})", ScanOutcome::absent, ""},
        {R"({"name":"x"})", ScanOutcome::absent, ""},
        {R"({})", ScanOutcome::absent, ""},
        {R"({"name":"x","hist)", ScanOutcome::incomplete, ""},
        {R"({"history":[{"a":1},)", ScanOutcome::incomplete, ""},
        {R"({"id":"p)", ScanOutcome::incomplete, ""},
        {"", ScanOutcome::incomplete, ""},
        {R"([{"id":"p1"}])", ScanOutcome::malformed, ""},
        {R"({"a" 1,"id":"p1"})", ScanOutcome::malformed, ""},
        {R"({"a":1 "id":"p1"})", ScanOutcome::malformed, ""},
        {"{\"id\":\"\xff\"}", ScanOutcome::malformed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TopLevelString read = scan_top_level_string(c.text, "id");
        EXPECT_EQ(read.outcome, c.outcome);
        EXPECT_EQ(read.text, c.id);
    }
}

}  // namespace
}  // namespace vantrel
