/*
 * Builds the JSON documents the command line describes itself with and leaves printing to the
 * caller. Help picks its depth by the number of words; group and command help look first in the
 * fixed command table, whose rows lead to catalogue tools, and then among the commands that have
 * no row there. Tool discovery goes the other way, from the catalogue back to the table. Nothing
 * here runs a tool or keeps state, and a name found nowhere comes back as an error.
 */
#include "cli/help_documents.h"

#include <algorithm>

#include "base/json_fields.h"
#include "base/unicode.h"
#include "cli/cli_command_schemas.h"
#include "cli/command_table.h"
#include "tools/tool_catalog.h"

namespace vantrel::cli {
namespace {

constexpr std::uint64_t kApiVersion = 1;

Json text_list(std::initializer_list<std::string_view> texts) {
    Json list = Json::array();
    for (std::string_view text : texts) list.push_back(text);
    return list;
}

std::string join_words(const std::vector<std::string>& words) {
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += words[i];
    }
    return joined;
}

// Only table rows count: the --group filter selects tools, and a command without a row names none.
bool is_group(std::string_view word) {
    const auto table = cli_command_table();
    return std::any_of(table.begin(), table.end(), [&](const CliCommandRow& row) { return row.group == word; });
}

Json general_help() {
    Json help = build_version_document();
    // Written by hand, not derived from the table, so a new group has to be added here too to be
    // listed.
    help["groups"] = text_list({"project", "asset", "timeline", "clip", "transcript", "caption", "graphic", "scene",
                                "cover", "plan", "export", "job", "stock", "generation", "file", "skill"});
    help["discovery"] = text_list(
        {"<group> --help", "<group> <command> --help", "tools list --query <text>", "tools schema <name>"});
    help["options"] =
        "--project UUID | project directory; --input file.json | -; --expect-revision N; --fields a,b; --limit N; "
        "--offset N; --full; --json; --pretty";
    help["jobs"] = "Local operations wait for completion. No detached local jobs.";
    help["examples"] = text_list({"project list", "project show --project UUID",
                                  "asset frame --project UUID --asset ID --seconds 2 --output frame.jpg",
                                  "timeline apply --project UUID --input edit.json --expect-revision 12 --dry-run"});
    return help;
}

// Rows with a tool come first, then commands without one, so a reader must accept entries lacking
// "tool".
Result<Json> group_help(const std::string& group) {
    Json commands = Json::array();
    for (const CliCommandRow& row : cli_command_table()) {
        if (row.group != group) continue;
        Json entry = Json::object();
        entry["command"] = row.command;
        entry["tool"] = row.tool;
        commands.push_back(std::move(entry));
    }
    for (std::string_view command : cli_commands_of_group(group)) {
        Json entry = Json::object();
        entry["command"] = command;
        commands.push_back(std::move(entry));
    }
    // Checked after both sources, since a group may have commands in only one of them.
    if (commands.empty()) return Error("Unknown group: " + group);
    Json help = Json::object();
    help["group"] = group;
    help["commands"] = std::move(commands);
    help["guidance"] = "Read <group> <command> --help for parameters; schemas are not loaded globally.";
    return help;
}

// Needs at least two words, which build_help_document ensures by sending shorter lists elsewhere;
// words[0] and words[1] are read unchecked.
Result<Json> command_help(const std::vector<std::string>& words) {
    // The words tool call NAME show that tool's descriptor itself, copied from the catalogue,
    // without the help fields added below.
    if (words.size() == 3 && words[0] == "tool" && words[1] == "call") return *TRY(require_tool_descriptor(words[2]));
    const auto table = cli_command_table();
    const auto row = std::find_if(table.begin(), table.end(), [&](const CliCommandRow& candidate) {
        return candidate.group == words[0] && candidate.command == words[1];
    });
    if (row != table.end()) {
        // The row's tool must exist in the catalogue; a row naming a missing one makes this help
        // fail with "Unknown tool".
        const Json& descriptor = *TRY(require_tool_descriptor(row->tool));
        Json help = Json::object();
        help["command"] = join_words(words);
        help["tool"] = row->tool;
        help["description"] = member_or_null(descriptor, "description");
        help["inputSchema"] = member_or_null(descriptor, "inputSchema");
        help["options"] =
            "Use kebab-case flags for schema properties. --project, --asset, --clip, --job and --expect-revision are "
            "aliases. --input accepts an object matching inputSchema. --output writes a preview image or selects "
            "export outputPath. --full returns full state. --fields selects returned fields. Transcript show/search "
            "support --from/--to, --offset/--limit.";
        return help;
    }
    // Commands outside the table bring a schema of their own. All the words are passed, not just
    // the first two.
    auto schema = cli_command_schema(words);
    if (!schema) return Error("Unknown command");
    Json help = Json::object();
    help["command"] = join_words(words);
    help["inputSchema"] = std::move(*schema);
    help["guidance"] =
        "Use --input for structured data. Mutations require --expect-revision; --dry-run validates without writing. "
        "clip patch and timeline patch preserve unrelated state.";
    return help;
}

bool tool_has_row_in_group(std::string_view tool, std::string_view group) {
    const auto table = cli_command_table();
    return std::any_of(table.begin(), table.end(),
                       [&](const CliCommandRow& row) { return row.group == group && row.tool == tool; });
}

// Gathers rows of every group, so under a --group filter an entry still shows the tool's commands
// elsewhere. A tool without a row gets an empty array.
Json command_words_of_tool(std::string_view tool) {
    Json commands = Json::array();
    for (const CliCommandRow& row : cli_command_table())
        if (row.tool == tool) commands.push_back(std::string(row.group) + " " + std::string(row.command));
    return commands;
}

}  // namespace

Json build_version_document() {
    Json document = Json::object();
    document["name"] = "vantrel";
    document["version"] = VANTREL_VERSION;
    document["apiVersion"] = kApiVersion;
    return document;
}

Result<Json> build_help_document(const std::vector<std::string>& positional) {
    if (positional.empty()) return general_help();
    if (positional.size() == 1) return group_help(positional.front());
    return command_help(positional);
}

Json build_install_help() {
    Json help = Json::object();
    help["command"] = "install";
    help["options"] = "--bin-dir DIRECTORY (default ~/.local/bin)";
    help["description"] =
        "Install a launcher for this exact Vantrel runtime. Add the directory to PATH. Refuses to overwrite an "
        "unrelated file.";
    return help;
}

Result<Json> list_tools(const OptionTable& options) {
    // Without --query the text is empty, which find locates at position 0, so every tool passes
    // that test. Query and searched text are both lowered, making the match case-insensitive.
    const std::string query = to_lower_unicode(TRY(get_option_value(options, "query")).value_or(""));
    const auto group = TRY(get_option_value(options, "group"));
    // An unknown group is an error, not an empty list, so a typing mistake is told apart from a
    // query that matches nothing.
    if (group && !is_group(*group)) return Error("Unknown group: " + *group);
    Json listed = Json::array();
    for (const tools::ToolDefinition& tool : tools::tool_definitions()) {
        if (group && !tool_has_row_in_group(tool.name, *group)) continue;
        // The description as JSON, quotes included, so a query may match its ends.
        const std::string searched = to_lower_unicode(tool.name + " " + to_compact_json(Json(tool.description)));
        if (searched.find(query) == std::string::npos) continue;
        Json entry = Json::object();
        entry["name"] = tool.name;
        entry["description"] = tool.description;
        entry["commands"] = command_words_of_tool(tool.name);
        listed.push_back(std::move(entry));
    }
    return listed;
}

Result<Json> show_tool_schema(std::string_view name) { return *TRY(require_tool_descriptor(name)); }

// The pointer is borrowed from the catalogue; callers here copy the document or read from it at
// once.
Result<const Json*> require_tool_descriptor(std::string_view name) {
    const Json* descriptor = tools::find_tool_descriptor(name);
    if (!descriptor) return Error("Unknown tool: " + std::string(name));
    return descriptor;
}

}  // namespace vantrel::cli
