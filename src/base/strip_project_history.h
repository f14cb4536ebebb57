#pragma once
// Project documents handed to agents and MCP clients travel without their
// undo history, which is large and of no use outside the editor.

#include "base/json.h"

namespace vantrel {

// The value with "history" removed from every object that has a number
// "revision", an object "timeline" and a text "id", at any depth. Other
// members keep their order; every other value is returned unchanged.
Json strip_project_history(Json value);

}  // namespace vantrel
