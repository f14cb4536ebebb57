#pragma once
// The methods the built-in agent answers: initialize, session/new,
// session/load, session/prompt (accepted here, answered by its own task)
// and the notification session/cancel. Every refusal is answered as
// `to_protocol_error` of its message.

#include <optional>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "builtin_agent/acp_server_context.h"
#include "builtin_agent/prompt_request.h"

namespace vantrel::builtin_agent {

// Each answers request `id` over the context's connection; the result is
// the write's.
Task<Result<void>> handle_initialize(const AcpServerContext& context, const Json& id, const Json& params);
Task<Result<void>> handle_new_session(const AcpServerContext& context, const Json& id, const Json& params);
// Sends the replay as session/update notifications before the answer {}.
Task<Result<void>> handle_load_session(const AcpServerContext& context, const Json& id, const Json& params);

// The accepted prompt for the caller to run as its own task
// (`run_prompt_request`), or nothing when the request was refused (and
// answered). `params` holds a text "sessionId".
Task<Result<std::optional<AcceptedPrompt>>> handle_prompt(const AcpServerContext& context, const Json& id,
                                                          const Json& params);

// Raises the running request's cancel signal when it runs in that session.
void handle_cancel(const AcpServerContext& context, const Json& params);

}  // namespace vantrel::builtin_agent
