#pragma once
// The one place where the front end's requests become backend work: the
// update guard, the common arguments, the exact name, the body.

#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::desktop {

// The body's value, every project document in it with "canUndo" in place of
// its undo history, or its error; "Update installation is in progress"
// for every operation while an update installs, "未知操作 " + the name for a
// name that is not one of the operations.
Task<Result<Json>> dispatch_native_call_operation(std::string operation, Json args);

// Every operation name, in the order of the groups.
std::vector<std::string> native_operation_names();

}  // namespace vantrel::desktop
