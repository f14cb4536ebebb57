#pragma once
// Standing instructions for coding agents, kept in the project folder as a
// managed block of AGENTS.md (and, pointing there, of CLAUDE.md). Text
// outside the block belongs to the user and is kept byte for byte.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::store {

// The instructions for one project; the id is checked first.
Result<std::string> format_project_instructions(std::string_view project_id);

// Brings both files up to date under .vantrel/instructions.lock, waiting for
// other processes; the SHA-256 of AGENTS.md + "\n" + CLAUDE.md as written.
Result<std::string> sync_project_instructions(std::string_view project_id);

// Replaces or appends the block holding `body` in folder/name and returns the
// file's new content; an unchanged file is not rewritten.
Result<std::string> update_instruction_block(const std::filesystem::path& project_directory,
                                             std::string_view file_name, std::string_view body);

}  // namespace vantrel::store
