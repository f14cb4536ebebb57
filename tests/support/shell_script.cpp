/*
 * Writes a shell script from a body and makes it executable for its owner.
 */
#include "tests/support/shell_script.h"

#include "tests/support/text_files.h"

namespace vantrel::testing {

std::filesystem::path write_script(const std::filesystem::path& path, const std::string& body) {
    write_text(path, "#!/bin/sh\n" + body + "\n");
    // Replaces the mode altogether: 0700, nothing for group or others.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

}  // namespace vantrel::testing
