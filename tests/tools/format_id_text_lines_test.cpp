/*
 * Checks how a JSON array of objects becomes "id: text" lines, and which field is reported when
 * one is missing or not a string.
 */
#include <gtest/gtest.h>

#include "tools/tool_arguments.h"

namespace vantrel::tools {
namespace {

std::string listed(const char* objects) {
    auto lines = format_id_text_lines(parse_json(objects).value());
    if (!lines.ok()) return "error: " + lines.error().message();
    std::string joined;
    // The bar ends each line, so an empty text still shows: "c2: |" is a line, while an empty
    // array gives "".
    for (const std::string& line : *lines) joined += line + "|";
    return joined;
}

TEST(FormatIdTextLines, OneLinePerObjectOrTheFirstMissingField) {
    struct Case {
        const char* objects;
        const char* expected;
    };
    const Case cases[] = {
        {R"([])", ""},
        {R"([{"id": "c1", "text": "第一句"}, {"text": "", "id": "c2", "start": 1}])", "c1: 第一句|c2: |"},
        {R"([{"id": "c1", "text": "a"}, {"id": 2, "text": "b"}])", "error: 缺少字段 id"},
        {R"([{"id": "c1"}])", "error: 缺少字段 text"},
        {R"([{"id": "c1", "text": null}])", "error: 缺少字段 text"},
        {R"(["c1: a"])", "error: 缺少字段 id"},
    };
    for (const Case& c : cases) EXPECT_EQ(listed(c.objects), c.expected) << c.objects;
}

}  // namespace
}  // namespace vantrel::tools
