#pragma once
// The caption highlight question put to the cloud service's hosted chat
// model: one non-streaming chat completion with the login's token.

#include <string>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

// The reply text of the model the project's hosted settings choose for
// `prompt`, or the failure's text.
Task<Result<std::string>> ask_hosted_model(std::string project_id, std::string prompt);

}  // namespace vantrel::agent
