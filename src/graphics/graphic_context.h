#pragma once
// The animation that the template editor hands to an agent with a request:
// checked against the request's project and reduced to a fixed record that
// the agent receives as data. Changes nothing.

#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::graphics {

// The context as the front end sends it, checked in a fixed order (the first
// failure decides), as {projectId, templateId, templateName, assetId, action,
// at, duration, contentPatch}; action is "edit" for an assetId, else "create"
// when insert is false, else "insert".
Result<Json> parse_graphic_context(std::string_view project_id, const Json& document, const Json& context);

}  // namespace vantrel::graphics
