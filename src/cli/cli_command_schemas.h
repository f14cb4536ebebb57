#pragma once
// The eight commands the command line carries out itself (job list/wait,
// asset show, clip show/add/patch/remove, timeline patch) and their input
// schemas, in the same form as a catalogue tool's inputSchema.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace vantrel::cli {

// The command's schema when `words` are exactly two and name one of the
// eight; nothing otherwise.
std::optional<Json> cli_command_schema(const std::vector<std::string>& words);

// The command words of the group's own commands in the order group help
// lists them (clip: add, patch, remove, show); empty for other groups.
std::vector<std::string_view> cli_commands_of_group(std::string_view group);

}  // namespace vantrel::cli
