#pragma once
// A project made by the built program from a clip, as a user would start.

#include <filesystem>
#include <string>

namespace vantrel::testing {

// The id of a new project made by the legacy `tool import_video`.
std::string import_clip(const std::filesystem::path& clip);

}  // namespace vantrel::testing
