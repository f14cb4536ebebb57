/*
 * Pins how YAML text is typed before skill code reads names and flags from it. The first test
 * classifies bare words with core_scalar_kind, and the others parse whole documents with YamlValue
 * and ask for members as text, boolean or mapping. A request for the wrong type gives no value and
 * not a converted one.
 */
#include <gtest/gtest.h>

#include "skills/yaml_values.h"

namespace vantrel::skills {
namespace {

// Null and booleans are matched in lower, capitalized and upper case, so nULL and tRUE are
// strings. The words yes, on and y are strings too. 0o18 fails as octal because of its 8, 0x lacks
// digits, and a sign is taken before .inf but not before .nan.
TEST(CoreSchema, PlainScalarsAreTypedAsYaml12CoreReadsThem) {
    struct Case {
        const char* plain;
        CoreScalarKind kind;
    };
    const Case cases[] = {
        {"", CoreScalarKind::null},          {"~", CoreScalarKind::null},          {"Null", CoreScalarKind::null},
        {"NULL", CoreScalarKind::null},      {"nULL", CoreScalarKind::string},     {"true", CoreScalarKind::boolean},
        {"True", CoreScalarKind::boolean},   {"FALSE", CoreScalarKind::boolean},   {"tRUE", CoreScalarKind::string},
        {"yes", CoreScalarKind::string},     {"on", CoreScalarKind::string},       {"y", CoreScalarKind::string},
        {"12", CoreScalarKind::integer},     {"-7", CoreScalarKind::integer},      {"+3", CoreScalarKind::integer},
        {"0o17", CoreScalarKind::integer},   {"0o18", CoreScalarKind::string},     {"0x1F", CoreScalarKind::integer},
        {"0x", CoreScalarKind::string},      {"1_000", CoreScalarKind::string},    {"1.5", CoreScalarKind::floating},
        {"1.", CoreScalarKind::floating},    {".5", CoreScalarKind::floating},     {"-1e3", CoreScalarKind::floating},
        {"1e", CoreScalarKind::string},      {".", CoreScalarKind::string},        {"-.inf", CoreScalarKind::floating},
        {".NaN", CoreScalarKind::floating},  {"-.nan", CoreScalarKind::string},    {"1.2.3", CoreScalarKind::string},
        {"trim", CoreScalarKind::string},
    };
    for (const auto& c : cases) EXPECT_EQ(core_scalar_kind(c.plain), c.kind) << c.plain;
}

TEST(YamlValues, QuotedAndBlockScalarsAreTextsWhateverTheySpell) {
    // Quotes, a !!str tag and block style each make a value text, even when it spells a boolean or
    // a number.
    const YamlValue document = YamlValue::parse("plain: true\n"
                                                "quoted: 'true'\n"
                                                "word: yes\n"
                                                "number: 12\n"
                                                "tagged: !!str 12\n"
                                                "block: |\n  line\n"
                                                "nothing:\n"
                                                "map: {a: b}\n"
                                                "\"quoted key\": v\n"
                                                "true: boolean key\n")
                                   .value();
    ASSERT_TRUE(document.is_mapping());
    EXPECT_EQ(document.member("plain")->boolean(), true);
    EXPECT_EQ(document.member("plain")->text(), std::nullopt);
    EXPECT_EQ(document.member("quoted")->text(), "true");
    EXPECT_EQ(document.member("quoted")->boolean(), std::nullopt);
    EXPECT_EQ(document.member("word")->text(), "yes");
    EXPECT_EQ(document.member("word")->boolean(), std::nullopt);
    EXPECT_EQ(document.member("number")->text(), std::nullopt);
    EXPECT_EQ(document.member("tagged")->text(), "12");
    // The literal block drops its indentation and keeps one line break at the end.
    EXPECT_EQ(document.member("block")->text(), "line\n");
    EXPECT_EQ(document.member("nothing")->text(), std::nullopt);
    EXPECT_TRUE(document.member("map")->is_mapping());
    EXPECT_EQ(document.member("map")->member("a")->text(), "b");
    EXPECT_EQ(document.member("quoted key")->text(), "v");
    // A key the core schema reads as a boolean is not the text "true".
    EXPECT_FALSE(document.member("true").has_value());
    EXPECT_FALSE(document.member("missing").has_value());
    // Asking a scalar for a member gives nothing, so lookups can be chained without checking for a
    // mapping first.
    EXPECT_FALSE(document.member("word")->member("x").has_value());
}

TEST(YamlValues, SyntaxErrorsAndDeepNestingFailInsteadOfThrowing) {
    EXPECT_FALSE(YamlValue::parse("name: [unclosed\n").ok());
    EXPECT_FALSE(YamlValue::parse("a: b: c\n").ok());
    // Nesting this deep could exhaust the stack of a recursive parser, which no error result could
    // report, so it has to be refused in time.
    EXPECT_FALSE(YamlValue::parse(std::string(100'000, '[')).ok());
    // An empty document and a list are valid YAML, so parsing succeeds; callers must check for a
    // mapping themselves.
    EXPECT_FALSE(YamlValue::parse("").value().is_mapping());
    EXPECT_FALSE(YamlValue::parse("- a\n").value().is_mapping());
}

}  // namespace
}  // namespace vantrel::skills
