#pragma once
// Editing a timeline copy by a list of clip operations (add, update,
// remove), as the clip and timeline commands of the command line build them.

#include "base/json.h"
#include "base/result.h"

namespace vantrel::cli {

// Applies 1 to 1000 operations in order to `timeline`; the first failure
// ends the call and the caller discards the copy. The result is not
// validated here.
Result<void> apply_timeline_operations(Json& timeline, const Json& operations);

}  // namespace vantrel::cli
