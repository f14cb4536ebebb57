#pragma once
// One request to the cloud service with its answer envelope
// {code, message, data}: a POST of a JSON body to the base address joined
// with a path, with the login's bearer token when asked.

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::online {

enum class CloudToken { none, required };

// The path of the generation service, whose requests name their "action".
inline constexpr const char* kGenerationPath = "/api/generation";

// The envelope's data (null when missing) of a 2xx answer whose code is the
// integer 0; otherwise the answer's message, else "云服务请求失败". A
// request that needs the token while there is none sends nothing.
Task<Result<Json>> send_cloud_request(Json body, std::string base_url, std::string path, CloudToken token);

}  // namespace vantrel::online
