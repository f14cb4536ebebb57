#pragma once
// A whole buffer written to a path in one go, for files that are published
// afterwards by a rename or a link (the file itself is not atomic).

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace vantrel {

// Creates or truncates `path` (mode 0666 before the umask) and writes all of
// `bytes`; the system's error on failure.
Result<void> write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vantrel
