#pragma once
// Whole files as text, for tests that write inputs and read outputs.

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::testing {

// The file's bytes; empty when it cannot be read.
std::string read_text(const std::filesystem::path& path);
// Replaces the file's content with `text`.
void write_text(const std::filesystem::path& path, const std::string& text);
// The lines of `text`, without their line feeds (a program's output, say).
std::vector<std::string> text_lines(const std::string& text);

}  // namespace vantrel::testing
