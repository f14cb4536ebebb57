/*
 * Guards the command table and the test that separates structured commands from legacy ones. The
 * first test walks the table for duplicates, counts its groups and checks the order of some rows;
 * the second passes whole word lists to is_structured_cli, since the first word alone does not
 * always decide.
 */
#include <gtest/gtest.h>

#include <set>
#include <span>

#include "cli/command_table.h"

namespace vantrel::cli {
namespace {

// The position of the row with these words, or the table's size.
std::size_t position_of(std::span<const CliCommandRow> table, std::string_view group, std::string_view command) {
    std::size_t at = 0;
    while (at < table.size() && (table[at].group != group || table[at].command != command)) ++at;
    return at;
}

TEST(CommandTable, HoldsUniquePairsInSixteenGroups) {
    const auto table = cli_command_table();
    ASSERT_FALSE(table.empty());
    std::set<std::pair<std::string_view, std::string_view>> pairs;
    std::set<std::string_view> groups;
    for (const auto& row : table) {
        // emplace reports false in second when the pair is already in the set.
        EXPECT_TRUE(pairs.emplace(row.group, row.command).second) << row.group << " " << row.command << " twice";
        groups.insert(row.group);
    }
    EXPECT_EQ(groups.size(), 16u);
    // The timeline's rows interleave with the clip's, in the order help lists them.
    const std::size_t apply = position_of(table, "timeline", "apply");
    // Keeps the neighbours read below inside the table. It also fails when the row is not found,
    // as position_of then returns the table's size.
    ASSERT_TRUE(apply > 0 && apply + 2 < table.size());
    EXPECT_EQ(table[apply - 1].tool, "get_project");
    EXPECT_EQ(table[apply + 1].group, "clip");
    EXPECT_EQ(table[apply + 2].command, "segments");
    EXPECT_EQ(table.back().group, "skill") << "the skill group closes the table";
}

TEST(CommandTable, TellsStructuredFromLegacyWords) {
    struct Case {
        std::vector<std::string> words;
        bool structured;
    };
    // "--json" anywhere makes "doctor" or "--version" structured, and "tool call" is structured
    // while "tool run" is not. Matching is case-sensitive, as "Project" shows.
    const std::vector<Case> cases = {
        {{"tools"}, false},
        {{"doctor"}, false},
        {{"--version"}, false},
        {{"tools", "list"}, true},
        {{"doctor", "--json"}, true},
        {{"--version", "--json"}, true},
        {{"--version", "x", "--json"}, true},
        {{"project", "list"}, true},
        {{"project"}, true},
        {{"Project", "list"}, false},
        {{"tool", "run", "x"}, false},
        {{"tool", "call", "x"}, true},
        {{"help"}, true},
        {{"--help"}, true},
        {{"install"}, true},
        {{"cli"}, true},
        {{"list"}, false},
        {{"mcp", "--project", "x"}, false},
        {{""}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_structured_cli(c.words), c.structured) << c.words.front();
}

}  // namespace
}  // namespace vantrel::cli
