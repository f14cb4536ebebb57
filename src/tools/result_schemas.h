#pragma once
// Result schemas that several tool groups publish for MCP clients.

#include "base/json.h"

namespace vantrel::tools {

// A job record: id, projectId, kind, status, progress required; assetId,
// requestId and error when present.
Json job_result_schema();

}  // namespace vantrel::tools
