#pragma once
// The stored run of one agent request.

#include <optional>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::agent {

// A copy of the first run recorded for `request_id`, or nothing; an id that
// is empty or longer than 128 bytes fails with "无效 requestId".
Result<std::optional<Json>> find_agent_run(std::string_view project_id, std::string_view request_id);

}  // namespace vantrel::agent
