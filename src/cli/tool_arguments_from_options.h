#pragma once
// Turning the options of a structured invocation into one JSON object of
// tool arguments: the --input document, flags derived from the input
// schema's properties, and --expect-revision.

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "cli/cli_options.h"

namespace vantrel::cli {

// The seventeen options the command line reads itself; never schema flags.
bool is_reserved_option(std::string_view name);

// job → jobId, clip → clipId, asset → assetId, anything else kebab → camel.
std::string flag_argument_key(std::string_view name);

// The text of --input: "-" reads standard input, anything else is a file;
// at most 8 MiB either way.
Result<std::string> read_cli_input(std::string_view source);

// `properties` is the "properties" member of the command's input schema,
// null when the schema has none.
Result<Json> build_tool_arguments(const OptionTable& options, const Json& properties);

}  // namespace vantrel::cli
