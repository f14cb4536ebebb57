#pragma once
// Turning references into a document back into a JSON array of its own.

#include <vector>

#include "base/json.h"

namespace vantrel {

// An array of copies of the values, in order.
Json collect_json_array(const std::vector<const Json*>& values);

}  // namespace vantrel
