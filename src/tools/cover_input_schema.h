#pragma once
// The schema node of one editable cover, as the cover tools publish it.

#include "base/json.h"

namespace vantrel::tools {

// A new node: "type", "required" (13 names), "properties" (27 members). The
// cover object itself has no additionalProperties; its nested objects do.
Json cover_input_schema();

}  // namespace vantrel::tools
