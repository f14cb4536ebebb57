#pragma once
// Whether a child has exited, asked without reaping it: until its owner
// reaps it, its id and the process group it leads name nothing else, so
// the group can still be signalled safely.

#include "base/process.h"
#include "base/result.h"

namespace vantrel {

// True once `child` has exited (also when it has been reaped).
Result<bool> child_has_exited(const ChildProcess& child);

}  // namespace vantrel
