#pragma once
// Project documents leave the store without their undo history, which is
// large and of no use outside the editor's undo: agents and MCP clients get
// none, the window only whether there is a step to undo.

#include "base/json.h"

namespace vantrel {

// The value with "history" removed from every object that has a number
// "revision", an object "timeline" and a text "id", at any depth. Other
// members keep their order; every other value is returned unchanged.
Json strip_project_history(Json value);

// Puts "canUndo" (whether "history" is an array with a step) in place of the
// document's "history", at the end of its members.
void replace_history_with_can_undo(Json& document);

// The value with the history of every project document in it, as
// `strip_project_history` finds them, replaced by "canUndo"; a document
// without one is left as it is.
Json project_history_as_can_undo(Json value);

}  // namespace vantrel
