#pragma once
// The projects of every project root, for the project list.

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// Whole normalised documents, one per project id, newest `updatedAt` first.
// A folder whose content is unusable (no or bad project.json, a mismatched
// or repeated id, a deleted project) is skipped silently; only an unreadable
// data directory, root list, root or root entry fails the listing. Blocks.
Result<Json> list_projects();

}  // namespace vantrel::store
