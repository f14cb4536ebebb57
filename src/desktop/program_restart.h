#pragma once
// The end of a run that an installed update replaces: the shut-down steps,
// then the installed program in place of this process, with no arguments.

#include <filesystem>

#include "base/result.h"

namespace vantrel::desktop {

// Returns only when `program` could not be started; this process then goes
// on, its descriptors still open.
Result<void> restart_program(const std::filesystem::path& program);

}  // namespace vantrel::desktop
