// The published catalogue, the tool definitions and the command line's
// table of words must name the same tools: adding or renaming one in one
// place alone fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "tests/support/golden_file.h"
#include "tools/tool_catalog.h"

namespace vantrel::cli {
namespace {

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ToolAgreement, DefinitionsAreThePublishedCatalogueInItsOrder) {
    std::vector<std::string> defined;
    for (const tools::ToolDefinition& tool : tools::tool_definitions()) defined.push_back(tool.name);
    const std::vector<std::string> published = testing::golden_catalogue_tool_names();
    for (const std::string& name : defined)
        EXPECT_TRUE(holds(published, name))
            << name << " is defined but not in the golden catalogue; rerun with VANTREL_UPDATE_GOLDEN=1";
    for (const std::string& name : published)
        EXPECT_TRUE(holds(defined, name)) << name << " is in the golden catalogue but has no definition";
    EXPECT_EQ(defined, published) << "the definitions (left) and the golden catalogue (right), in order";
}

TEST(ToolAgreement, EveryCommandNamesADefinitionAndEveryToolHasACommand) {
    std::map<std::string, int> rows_per_tool;
    for (const CliCommandRow& row : cli_command_table()) {
        EXPECT_NE(tools::find_tool(row.tool), nullptr)
            << row.group << " " << row.command << " names no tool: " << row.tool;
        ++rows_per_tool[std::string(row.tool)];
    }
    for (const tools::ToolDefinition& tool : tools::tool_definitions()) {
        // doctor is the one tool reached by a word of its own.
        if (tool.name == "doctor") {
            EXPECT_EQ(rows_per_tool.count(tool.name), 0u);
        } else {
            EXPECT_GE(rows_per_tool[tool.name], 1) << tool.name << " has no command in the command table";
        }
    }
}

TEST(ToolAgreement, CommandLineFactsAreConsistent) {
    for (const tools::ToolDefinition& tool : tools::tool_definitions()) {
        if (const auto& wait = tool.cli.job_wait) {
            EXPECT_TRUE(wait->kind == "local" || wait->kind == "stock" || wait->kind == "generation") << tool.name;
            // A tool that always waits for its job starts one, and so changes state.
            if (wait->always) {
                EXPECT_FALSE(tool.read_only) << tool.name;
            }
        }
        if (tool.cli.dry_run == tools::CliDryRun::same_call) {
            EXPECT_TRUE(tool.read_only) << tool.name;
        }
    }
}

}  // namespace
}  // namespace vantrel::cli
