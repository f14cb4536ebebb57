#pragma once
// The throw-away folder of one renderer run that writes nothing into a
// project: "motion-previews" of the data directory, then a fresh UUID.

#include "base/result.h"
#include "base/temp_path_guard.h"

namespace vantrel::graphics {

Result<TempPathGuard> create_motion_scratch_folder();

}  // namespace vantrel::graphics
