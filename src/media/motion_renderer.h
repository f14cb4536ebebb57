#pragma once
// Where the animation renderer script lies beside the running program.

#include <filesystem>

#include "base/result.h"

namespace vantrel::media {

// render.mjs in the installed places next to the executable, else in the
// motion build of a source checkout that holds the executable's build folder.
Result<std::filesystem::path> find_motion_renderer();

}  // namespace vantrel::media
