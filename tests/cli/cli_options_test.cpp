/*
 * Pins down how command-line words become options and how option values are then read. The syntax
 * tests feed word lists to parse_cli_options and compare the positional words and the option
 * table, or the exact refusal. The value tests build an OptionTable by hand, so the typed getters
 * are checked without the parser. Throughout, an option that is absent, one without a value and
 * one with an empty value are three different states.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cli/cli_options.h"

namespace vantrel::cli {
namespace {

using Words = std::vector<std::string>;

struct SyntaxCase {
    Words words;
    Words positional;
    OptionTable options;
};

TEST(CliOptionSyntax, SplitsWordsIntoPositionalAndOptions) {
    // Each case needs at least one word, because the failure messages print words.front(). In
    // "--name=a=b" only the first "=" splits, which leaves the value "a=b". In "--limit --full"
    // the second word is itself an option, so limit ends up without a value.
    const SyntaxCase cases[] = {
        {{"clip", "show", "--clip", "c1"}, {"clip", "show"}, {{"clip", "c1"}}},
        {{"--name=a=b"}, {}, {{"name", "a=b"}}},
        // An empty value is a value; a name at the end has none.
        {{"--name="}, {}, {{"name", ""}}},
        {{"x", "--name"}, {"x"}, {{"name", std::nullopt}}},
        // Only a leading "--" marks an option: -5 and - are values or positional.
        {{"--offset", "-5", "-"}, {"-"}, {{"offset", "-5"}}},
        {{"--limit", "--full"}, {}, {{"full", std::nullopt}, {"limit", std::nullopt}}},
        // A value-less flag never takes the next word.
        {{"--dry-run", "clip", "patch"}, {"clip", "patch"}, {{"dry-run", std::nullopt}}},
        {{"--Mixed-Case", "v"}, {}, {{"Mixed-Case", "v"}}},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_cli_options(c.words);
        ASSERT_TRUE(parsed.ok()) << c.words.front() << ": " << parsed.error().message();
        EXPECT_EQ(parsed->positional, c.positional) << c.words.front();
        EXPECT_EQ(parsed->options, c.options) << c.words.front();
    }
}

TEST(CliOptionSyntax, RefusesMalformedWords) {
    // A value-less flag refuses "=" even with nothing after it, as "--json=" shows. Duplicates are
    // found by name and not by spelling: "--limit 1" followed by "--limit=2" is refused.
    const std::pair<Words, std::string> cases[] = {
        {{"--"}, "Expected a named option"},
        {{"--=x"}, "Expected a named option"},
        {{"--pretty=true"}, "--pretty does not accept a value"},
        {{"--json="}, "--json does not accept a value"},
        {{"--limit", "1", "--limit=2"}, "Duplicate option --limit"},
        {{"--wait", "--wait"}, "Duplicate option --wait"},
    };
    for (const auto& [words, message] : cases) {
        const auto parsed = parse_cli_options(words);
        ASSERT_FALSE(parsed.ok()) << message;
        EXPECT_EQ(parsed.error().message(), message);
    }
}

TEST(CliOptionSyntax, ValueLessFlagsAreExactlySeven) {
    for (const char* flag : {"json", "full", "wait", "help", "pretty", "dry-run", "version"})
        EXPECT_TRUE(is_value_less_flag(flag)) << flag;
    // Near misses: "Json" shows that case counts, and "dry_run" that an underscore does not stand
    // for the hyphen.
    for (const char* other : {"project", "limit", "input", "Json", "dry_run"}) EXPECT_FALSE(is_value_less_flag(other));
}

TEST(CliOptionValues, PresenceAndTextValues) {
    const OptionTable options = {{"bare", std::nullopt}, {"empty", ""}, {"name", "v"}};
    EXPECT_TRUE(has_option(options, "bare"));
    EXPECT_FALSE(has_option(options, "missing"));
    EXPECT_EQ(MUST(get_option_value(options, "name")), "v");
    EXPECT_EQ(MUST(get_option_value(options, "empty")), "");
    // A missing option is a success holding nullopt, so callers can apply a default; a bare one,
    // below, is an error.
    EXPECT_EQ(MUST(get_option_value(options, "missing")), std::nullopt);
    const auto bare = get_option_value(options, "bare");
    ASSERT_FALSE(bare.ok());
    EXPECT_EQ(bare.error().message(), "--bare requires a value");
}

TEST(CliOptionValues, NumberOption) {
    // "1e-400" is too small for a double and is accepted as zero. "-0" passes as well, since
    // negative zero compares equal to 0.0.
    const std::pair<const char*, double> good[] = {
        {"0", 0.0}, {"1.5", 1.5}, {"+2", 2.0}, {".25", 0.25}, {"3.", 3.0}, {"1e2", 100.0}, {"-0", 0.0}, {"1e-400", 0.0},
    };
    for (const auto& [text, expected] : good)
        EXPECT_EQ(MUST(get_number_option(OptionTable{{"timeout", text}}, "timeout")), expected) << text;

    // Two kinds of refusal: text that is not accepted as a number, including the hexadecimal
    // "0x10" and a leading space, and text that reads as a number but is negative, infinite, NaN
    // or, like "1e400", too large for a double.
    const std::pair<const char*, const char*> bad[] = {
        {"abc", "--timeout must be a number"},
        {"", "--timeout must be a number"},
        {" 1", "--timeout must be a number"},
        {"0x10", "--timeout must be a number"},
        {"nan(1)", "--timeout must be a number"},
        {"-1", "--timeout must be finite and nonnegative"},
        {"-0.001", "--timeout must be finite and nonnegative"},
        {"inf", "--timeout must be finite and nonnegative"},
        {"INFINITY", "--timeout must be finite and nonnegative"},
        {"NaN", "--timeout must be finite and nonnegative"},
        {"1e400", "--timeout must be finite and nonnegative"},
    };
    for (const auto& [text, message] : bad) {
        const auto parsed = get_number_option(OptionTable{{"timeout", text}}, "timeout");
        ASSERT_FALSE(parsed.ok()) << text;
        EXPECT_EQ(parsed.error().message(), message) << text;
        // The parser's own complaint stays behind the message.
        EXPECT_EQ(parsed.error().cause() != nullptr, std::string(message).ends_with("number")) << text;
    }
    EXPECT_EQ(MUST(get_number_option(OptionTable{}, "timeout")), std::nullopt);
    EXPECT_EQ(get_number_option(OptionTable{{"timeout", std::nullopt}}, "timeout").error().message(),
              "--timeout requires a value");
}

TEST(CliOptionValues, CountOption) {
    EXPECT_EQ(MUST(get_count_option(OptionTable{}, "limit", 50)), 50u);
    EXPECT_EQ(MUST(get_count_option(OptionTable{{"limit", "0"}}, "limit", 50)), 0u);
    EXPECT_EQ(MUST(get_count_option(OptionTable{{"limit", "+7"}}, "limit", 50)), 7u);
    // This is 2^64 - 1, the largest 64-bit unsigned value. One more, in the list below, must be
    // refused and not wrap round to 0.
    EXPECT_EQ(MUST(get_count_option(OptionTable{{"limit", "18446744073709551615"}}, "limit", 0)),
              18446744073709551615u);
    // The last entry is a full-width zero, a digit to a reader but not ASCII. Every refusal here
    // carries a cause, unlike the range refusals of get_number_option.
    for (const char* bad : {"", "-1", "+", " 3", "3 ", "1.0", "1e3", "18446744073709551616", "０"}) {
        const auto parsed = get_count_option(OptionTable{{"limit", bad}}, "limit", 0);
        ASSERT_FALSE(parsed.ok()) << bad;
        EXPECT_EQ(parsed.error().message(), "--limit must be a nonnegative integer") << bad;
        EXPECT_NE(parsed.error().cause(), nullptr) << bad;
    }
    EXPECT_EQ(get_count_option(OptionTable{{"limit", std::nullopt}}, "limit", 0).error().message(),
              "--limit requires a value");
}

}  // namespace
}  // namespace vantrel::cli
