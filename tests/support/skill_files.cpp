/*
 * Builds skill folders on disk from plain strings: write_skill() composes a manifest and passes it
 * to write_skill_file(), which makes the folders and writes the text.
 */
#include "tests/support/skill_files.h"

#include "tests/support/text_files.h"

namespace vantrel::testing {

// Each `extra` line must bring its own line feed, or the closing "---" would join it. Name and
// description go in unquoted.
std::string skill_manifest(const std::string& name, const std::string& description, const std::string& extra,
                           const std::string& body) {
    return "---\nname: " + name + "\ndescription: " + description + "\n" + extra + "---\n" + body;
}

std::filesystem::path write_skill_file(const std::filesystem::path& folder, const std::string& relative,
                                       const std::string& text) {
    const std::filesystem::path path = folder / relative;
    std::filesystem::create_directories(path.parent_path());
    write_text(path, text);
    return path;
}

std::filesystem::path write_skill(const std::filesystem::path& folder, const std::string& name,
                                  const std::string& description) {
    return write_skill_file(folder, "SKILL.md", skill_manifest(name, description));
}

}  // namespace vantrel::testing
