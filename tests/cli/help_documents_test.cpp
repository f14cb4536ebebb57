/*
 * Checks the JSON documents that the command line prints for help, version, install help and the
 * tool listing. Expected values come from two sources: literal text, which pins key order and
 * wording, and the live command table and tool catalogue, which let a check follow new entries
 * without an edit. Compact JSON text is compared where order and number form matter. Failures are
 * checked through the message of the returned error, while a call that is expected to succeed goes
 * through MUST. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "cli/command_table.h"
#include "cli/help_documents.h"
#include "tests/support/json_keys.h"
#include "tools/tool_catalog.h"

namespace vantrel::cli {
namespace {

using testing::entry_names;

// Gives a copy of the catalogue entry, or a null Json when the name is unknown, so a missing tool
// shows up as a failed comparison and not as a null pointer being read.
Json catalog_descriptor(std::string_view name) {
    const Json* descriptor = tools::find_tool_descriptor(name);
    return descriptor ? *descriptor : Json();
}

// Keeps the order in which the object yields its keys. Comparing the result with a list therefore
// checks key order as well as presence, and an extra key fails too.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(HelpDocuments, VersionDocument) {
    const Json version = build_version_document();
    EXPECT_EQ(to_compact_json(version), R"({"name":"vantrel","version":"0.10.15","apiVersion":1})");
    // The text above would read the same for a signed 1, so the stored number type is checked
    // separately.
    EXPECT_TRUE(version["apiVersion"].is_number_unsigned());
}

TEST(HelpDocuments, GeneralHelpNamesEveryGroupOfTheTable) {
    // An empty word list selects the general help.
    const Json help = MUST(build_help_document({}));
    EXPECT_EQ(keys_of(help), (std::vector<std::string>{"name", "version", "apiVersion", "groups", "discovery",
                                                       "options", "jobs", "examples"}));
    // The literal pins the names and their order, and the comparison with the table further down
    // catches a group that was added there but not here. A new group therefore needs both the help
    // list and this literal changed.
    EXPECT_EQ(to_compact_json(help["groups"]),
              R"(["project","asset","timeline","clip","transcript","caption","graphic","scene","cover","plan",)"
              R"("export","job","stock","generation","file","skill"])");
    // The fixed list is the table's groups in the order they first appear.
    Json table_groups = Json::array();
    // The linear search keeps the first appearance of a group and skips repeats. Collecting into a
    // sorted set would lose the order that the comparison depends on.
    for (const CliCommandRow& row : cli_command_table())
        if (std::find(table_groups.begin(), table_groups.end(), row.group) == table_groups.end())
            table_groups.push_back(row.group);
    EXPECT_EQ(help["groups"], table_groups);
    EXPECT_EQ(to_compact_json(help["discovery"]),
              R"(["<group> --help","<group> <command> --help","tools list --query <text>","tools schema <name>"])");
    EXPECT_EQ(help["options"],
              "--project UUID | project directory; --input file.json | -; --expect-revision N; --fields a,b; "
              "--limit N; --offset N; --full; --json; --pretty");
    EXPECT_EQ(help["jobs"], "Local operations wait for completion. No detached local jobs.");
    // Only the fourth example is pinned, so the wording of its neighbours can change without
    // touching this test.
    EXPECT_EQ(help["examples"][3], "timeline apply --project UUID --input edit.json --expect-revision 12 --dry-run");
}

TEST(HelpDocuments, GroupHelpListsTableRowsThenOwnCommands) {
    struct Case {
        const char* group;
        const char* commands;
    };
    // An entry with a "tool" key comes from the command table, and one without it is a command the
    // program handles itself. For "clip" that means "split" is listed with split_clip, followed by
    // add, patch, remove and show with no tool.
    const Case cases[] = {
        {"clip",
         R"([{"command":"split","tool":"split_clip"},{"command":"add"},{"command":"patch"},{"command":"remove"},)"
         R"({"command":"show"}])"},
        {"job", R"([{"command":"show","tool":"get_export"},{"command":"cancel","tool":"cancel_export"},)"
                R"({"command":"list"},{"command":"wait"}])"},
        {"timeline", R"([{"command":"show","tool":"get_project"},{"command":"apply","tool":"set_timeline"},)"
                     R"({"command":"segments","tool":"set_segments"},{"command":"patch"}])"},
        {"plan", R"([{"command":"check","tool":"check_story_plan"},{"command":"apply","tool":"apply_story_plan"},)"
                 R"({"command":"silence","tool":"suggest_silence_cuts"}])"},
    };
    for (const auto& c : cases) {
        const Json help = MUST(build_help_document({c.group}));
        EXPECT_EQ(keys_of(help), (std::vector<std::string>{"group", "commands", "guidance"}));
        EXPECT_EQ(help["group"], c.group);
        EXPECT_EQ(to_compact_json(help["commands"]), c.commands) << c.group;
        EXPECT_EQ(help["guidance"], "Read <group> <command> --help for parameters; schemas are not loaded globally.");
    }
    // A group's table rows, however many, come before its own commands.
    Json asset_commands = Json::array();
    // Built from the table so that new asset rows need no edit here. The one fixed expectation is
    // that "show" follows them as the last entry, without a tool.
    for (const CliCommandRow& row : cli_command_table())
        if (row.group == "asset") asset_commands.push_back(Json{{"command", row.command}, {"tool", row.tool}});
    asset_commands.push_back(Json{{"command", "show"}});
    EXPECT_EQ(MUST(build_help_document({"asset"}))["commands"], asset_commands);
}

TEST(HelpDocuments, CommandHelpOfATableRow) {
    // The first two words pick the table row, here the one for get_project. Further words do not
    // stop the lookup and are repeated in the "command" value.
    const Json help = MUST(build_help_document({"project", "show", "extra", "words"}));
    const Json descriptor = catalog_descriptor("get_project");
    EXPECT_EQ(keys_of(help), (std::vector<std::string>{"command", "tool", "description", "inputSchema", "options"}));
    EXPECT_EQ(help["command"], "project show extra words");
    EXPECT_EQ(help["tool"], "get_project");
    EXPECT_EQ(help["description"], descriptor["description"]);
    // Compared as text, so the schema must be passed on with its keys in the same order.
    EXPECT_EQ(to_compact_json(help["inputSchema"]), to_compact_json(descriptor["inputSchema"]));
    EXPECT_EQ(help["options"],
              "Use kebab-case flags for schema properties. --project, --asset, --clip, --job and --expect-revision "
              "are aliases. --input accepts an object matching inputSchema. --output writes a preview image or "
              "selects export outputPath. --full returns full state. --fields selects returned fields. Transcript "
              "show/search support --from/--to, --offset/--limit.");
}

// A command without a table row has no tool behind it, so the document carries "guidance" in place
// of "tool", "description" and "options". Extra words are refused here, unlike for a table row:
// "job wait extra" is among the failures below.
TEST(HelpDocuments, CommandHelpOfAnOwnCommand) {
    const Json help = MUST(build_help_document({"job", "wait"}));
    EXPECT_EQ(keys_of(help), (std::vector<std::string>{"command", "inputSchema", "guidance"}));
    EXPECT_EQ(help["command"], "job wait");
    EXPECT_EQ(help["inputSchema"]["required"], Json::array({"jobId"}));
    EXPECT_EQ(help["guidance"],
              "Use --input for structured data. Mutations require --expect-revision; --dry-run validates without "
              "writing. clip patch and timeline patch preserve unrelated state.");
}

TEST(HelpDocuments, ToolCallHelpIsTheDescriptor) {
    // Three ways to the same descriptor are compared with the catalogue: the help words "tool call
    // <name>", the schema command and the direct lookup. The last one yields something that has to
    // be dereferenced once more.
    EXPECT_EQ(to_compact_json(MUST(build_help_document({"tool", "call", "import_video"}))),
              to_compact_json(catalog_descriptor("import_video")));
    EXPECT_EQ(to_compact_json(MUST(show_tool_schema("doctor"))), to_compact_json(catalog_descriptor("doctor")));
    EXPECT_EQ(to_compact_json(*MUST(require_tool_descriptor("undo"))), to_compact_json(catalog_descriptor("undo")));
}

TEST(HelpDocuments, FailuresOfHelp) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    // The number of words decides the message. A single word is looked up as a group, "tool call"
    // with exactly one more word is looked up as a tool, and the other failing forms say "Unknown
    // command", even when the group itself is unknown, as in "nosuch list". Names are
    // case-sensitive, so "Project" is not "project".
    const Case cases[] = {
        {{"nosuch"}, "Unknown group: nosuch"},
        {{"Project"}, "Unknown group: Project"},
        {{"tools"}, "Unknown group: tools"},
        {{"tool", "call", "nosuch"}, "Unknown tool: nosuch"},
        {{"tool", "call"}, "Unknown command"},
        {{"tool", "call", "undo", "x"}, "Unknown command"},
        {{"job", "wait", "extra"}, "Unknown command"},
        {{"project", "nosuch"}, "Unknown command"},
        {{"nosuch", "list"}, "Unknown command"},
    };
    for (const auto& c : cases) {
        const auto help = build_help_document(c.words);
        // The assertion leaves the test at once, because reading error() makes sense only for a
        // failed result.
        ASSERT_FALSE(help.ok()) << c.message;
        EXPECT_EQ(help.error().message(), c.message);
    }
    const auto schema = show_tool_schema("Doctor");
    ASSERT_FALSE(schema.ok());
    EXPECT_EQ(schema.error().message(), "Unknown tool: Doctor");
}

TEST(HelpDocuments, InstallHelp) {
    // The first piece needs the delimiter x because its text contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early.
    EXPECT_EQ(to_compact_json(build_install_help()),
              R"x({"command":"install","options":"--bin-dir DIRECTORY (default ~/.local/bin)","description":)x"
              R"("Install a launcher for this exact Vantrel runtime. Add the directory to PATH. Refuses to )"
              R"(overwrite an unrelated file."})");
}

TEST(ToolsList, UnfilteredListsTheCatalogueWithCommandWords) {
    const Json list = MUST(list_tools({}));
    const Json catalog = tools::build_tool_catalog();
    // Has to stop the test on a mismatch, since the loop below uses the same index for both
    // arrays.
    ASSERT_EQ(list.size(), catalog.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(keys_of(list[i]), (std::vector<std::string>{"name", "description", "commands"}));
        EXPECT_EQ(list[i]["name"], catalog[i]["name"]);
        EXPECT_EQ(list[i]["description"], catalog[i]["description"]);
    }
    for (const Json& entry : list) {
        // A tool that no command row names still gets a "commands" array, just an empty one, so
        // readers need not test for the key.
        if (entry["name"] == "doctor") {
            EXPECT_EQ(to_compact_json(entry["commands"]), "[]");
        }
        // One tool can serve several groups, and then its command words from all of them are
        // listed together.
        if (entry["name"] == "get_project") {
            EXPECT_EQ(to_compact_json(entry["commands"]), R"(["project show","timeline show"])");
        }
    }
}

TEST(ToolsList, QueryMatchesNameAndQuotedDescriptionInAnyCase) {
    // The upper-case query must find lower-case names, which shows that case is folded on the
    // query side too.
    const auto names = entry_names(MUST(list_tools({{"query", "IMPORT"}})));
    for (const char* name : {"import_video", "import_assets", "import_online_asset", "ingest_transcript"})
        EXPECT_TRUE(contains(names, name)) << name;
    // Repeats the search rule independently: name, a space and description, lowered and scanned
    // for the word. Because the vectors are compared whole, the result must also keep catalogue
    // order.
    std::vector<std::string> expected;
    for (const Json& tool : tools::build_tool_catalog()) {
        const std::string text = to_lower_unicode(tool["name"].get<std::string>() + " " +
                                                  tool["description"].get<std::string>());
        if (text.find("import") != std::string::npos) expected.push_back(tool["name"].get<std::string>());
    }
    EXPECT_EQ(names, expected);

    // The description is searched as JSON, so a quote matches its first or last character.
    const auto start = entry_names(MUST(list_tools({{"query", "\"CREATE a project and timeline"}})));
    // The leading quote ties the match to the start of a description, so a tool that has the same
    // words further in would not be listed.
    EXPECT_EQ(start, std::vector<std::string>{"import_video"});
    const auto end = entry_names(MUST(list_tools({{"query", "video path.\""}})));
    EXPECT_TRUE(contains(end, "import_video"));
    // A query without matches is a successful empty list, whereas an unknown group further down is
    // an error.
    EXPECT_TRUE(entry_names(MUST(list_tools({{"query", "no tool says this"}}))).empty());
}

TEST(ToolsList, GroupFilter) {
    const Json plan = MUST(list_tools({{"group", "plan"}}));
    EXPECT_EQ(entry_names(plan), (std::vector<std::string>{"check_story_plan", "apply_story_plan", "suggest_silence_cuts"}));
    EXPECT_EQ(to_compact_json(plan[2]["commands"]), R"(["plan silence"])");
    // A tool listed under a group still shows the commands of every group.
    const Json timeline = MUST(list_tools({{"group", "timeline"}}));
    EXPECT_EQ(entry_names(timeline), (std::vector<std::string>{"get_project", "set_timeline", "set_segments"}));
    EXPECT_EQ(to_compact_json(timeline[0]["commands"]), R"(["project show","timeline show"])");
    // doctor has no command words, so a group filter leaves it out.
    EXPECT_FALSE(contains(entry_names(MUST(list_tools({{"group", "project"}}))), "doctor"));

    const auto unknown = list_tools({{"group", "nosuch"}});
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message(), "Unknown group: nosuch");
    // An option without a value is stored as nullopt and is refused, not treated as an empty query
    // that matches everything.
    const auto valueless = list_tools({{"query", std::nullopt}});
    ASSERT_FALSE(valueless.ok());
    EXPECT_EQ(valueless.error().message(), "--query requires a value");
}

}  // namespace
}  // namespace vantrel::cli
