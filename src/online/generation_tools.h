#pragma once
// The bodies of the paid generation tools. Every request goes to the path
// "/api/generation" of the cloud address; "models" and "quote" need no
// login. A submission writes its record before "create" is sent, so an
// interrupted one is found again by list_generation_jobs.

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::online {

// The service's models for arguments.mediaType (default "image").
Task<Result<Json>> list_generation_models(Json arguments);
// The price of arguments.input, whose media type must be the tool's.
Task<Result<Json>> quote_generation(std::string media_type, Json arguments);
// Submits arguments.input under arguments.requestKey and answers the task
// brought into the project (import_generation_outputs).
Task<Result<Json>> generate_media(std::string media_type, Json arguments);
// The task of arguments.jobId, which a record of the project must name.
Task<Result<Json>> get_generation_job(Json arguments);
// The project's tasks in the service's order, after the records whose
// receipt was uncertain have been looked up.
Task<Result<Json>> list_generation_jobs(Json arguments);

}  // namespace vantrel::online
