#include <gtest/gtest.h>

#include <set>

#include "cli/command_table.h"

namespace vantrel::cli {
namespace {

TEST(CommandTable, HoldsSixtyEightUniquePairsInSixteenGroups) {
    const auto table = cli_command_table();
    ASSERT_EQ(table.size(), 68u);
    std::set<std::pair<std::string_view, std::string_view>> pairs;
    std::set<std::string_view> groups;
    for (const auto& row : table) {
        pairs.emplace(row.group, row.command);
        groups.insert(row.group);
    }
    EXPECT_EQ(pairs.size(), 68u);
    EXPECT_EQ(groups.size(), 16u);
    // Rows 15 to 18 interleave timeline and clip.
    EXPECT_EQ(table[14].tool, "get_project");
    EXPECT_EQ(table[16].group, "clip");
    EXPECT_EQ(table[17].command, "segments");
    EXPECT_EQ(table[67].tool, "read_skill");
}

TEST(CommandTable, TellsStructuredFromLegacyWords) {
    struct Case {
        std::vector<std::string> words;
        bool structured;
    };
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
