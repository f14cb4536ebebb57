#pragma once
// The structured command line describing itself in JSON: version, general,
// group and command help, the install help, and tool discovery.

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "cli/cli_options.h"

namespace vantrel::cli {

// {"name": "vantrel", "version": ..., "apiVersion": 1}.
Json build_version_document();

// No words: the general help; one word: the group's; more: the command's.
Result<Json> build_help_document(const std::vector<std::string>& positional);

Json build_install_help();

// The catalogue filtered by --query and --group, one entry per tool with its
// command words; the caller shapes and prints it.
Result<Json> list_tools(const OptionTable& options);

// The tool's descriptor, as it is.
Result<Json> show_tool_schema(std::string_view name);

// The catalogue's descriptor named `name`, or "Unknown tool: " + name.
Result<const Json*> require_tool_descriptor(std::string_view name);

}  // namespace vantrel::cli
