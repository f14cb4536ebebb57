#pragma once
// The project list as the window polls it: every document without its undo
// history, which is most of its size, and with `canUndo` in its place.

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// `list_projects` with "history" replaced by "canUndo" (whether it holds a
// step). A project.json is read again only when its size, modification time
// or file changed since the last call; the others are answered from memory.
// A project that `known` (id → revision) names at its revision comes as its
// "id", "revision" and "updatedAt" only. Blocks.
Result<Json> list_project_summaries(const Json& known = Json());

// Whether `known` (id → revision) names `document` at its revision.
bool known_at_its_revision(const Json& known, const Json& document);

}  // namespace vantrel::store
