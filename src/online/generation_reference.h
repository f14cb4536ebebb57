#pragma once
// A project picture sent to the cloud service as a generation reference:
// drawn by FFmpeg into a PNG within 2048 × 2048, uploaded once per cloud
// address, user and picture, and its record cached in the project's
// "generation-references" folder.

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::online {

// The service's reference record with assetId and name set; the cached
// copy keeps the record as the service answered it.
Task<Result<Json>> upload_generation_reference(Json arguments);

}  // namespace vantrel::online
