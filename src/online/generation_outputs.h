#pragma once
// Bringing a project up to date with a generation task of the cloud: the
// task is stamped with the project and the origin of its record, a finished
// image job is reported to analytics once, and a succeeded task's outputs
// are downloaded once into generated/<task id>/ and imported once as assets
// (the timeline is not changed). Built to be called again and again while
// callers poll.

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::online {

// The task with projectId, source (when a record names it), and for a
// succeeded task assetIds and the project document after the import.
Task<Result<Json>> import_generation_outputs(Json task, std::string project_id);

}  // namespace vantrel::online
