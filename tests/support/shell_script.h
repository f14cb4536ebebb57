#pragma once
// Stand-ins for helper programs, written as shell scripts.

#include <filesystem>
#include <string>

namespace vantrel::testing {

// An executable "#!/bin/sh" script at `path` running `body`.
std::filesystem::path write_script(const std::filesystem::path& path, const std::string& body);

}  // namespace vantrel::testing
