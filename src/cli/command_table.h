#pragma once
// The structured command line's fixed table of group and command words, each
// pair naming one catalogue tool, and the test that tells a structured
// invocation from a legacy one before anything runs.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::cli {

struct CliCommandRow {
    std::string_view group;
    std::string_view command;
    std::string_view tool;
};

// The rows in the order help and discovery list them.
std::span<const CliCommandRow> cli_command_table();

// True when `words` (the arguments after the program path) belong to the
// structured form; the words are compared whole and case-sensitively.
bool is_structured_cli(const std::vector<std::string>& words);

}  // namespace vantrel::cli
