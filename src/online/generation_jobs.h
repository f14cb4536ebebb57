#pragma once
// The record each paid generation leaves in the project folder
// ("generation-jobs/<request key>.json"), and who asked for a job or a
// parameter card (the request origin). A record ties the caller's request
// key to the service's task id, address and user; it never holds the task's
// state and is never deleted.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::online {

// <project folder>/<relative>, made with its parents when missing.
Result<std::filesystem::path> ensure_project_subfolder(std::string_view project_id,
                                                       const std::filesystem::path& relative);

// The record's path, named by the request key's canonical form; creates the
// folder. A key that is not a UUID fails with the parser's message.
Result<std::filesystem::path> locate_generation_job_file(std::string_view project_id, std::string_view request_key);

// Every readable JSON entry of the folder, in listing order (the folder is
// made when missing, so a project without jobs answers none).
Result<std::vector<Json>> list_generation_job_records(std::string_view project_id);

// {"origin": "agent", requestId, toolCallId} or {"origin": "manual"}. In a
// process that serves an agent the request id is the running request's;
// otherwise it comes from the hint. Never fails.
Json resolve_request_origin(std::string_view project_id, const Json& hint);

// The parameter card of the tool prepare_media_generation; nothing is
// written or sent. Blocking.
Result<Json> prepare_media_generation(const Json& arguments);

}  // namespace vantrel::online
