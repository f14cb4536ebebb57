#pragma once
// One accepted session/prompt, run as its own task: the turn under the
// deadline and the cancel signal, the session saved in every outcome, then
// the answer.

#include <memory>

#include "base/cancel_signal.h"
#include "base/json.h"
#include "base/runtime.h"
#include "builtin_agent/acp_server_context.h"
#include "builtin_agent/builtin_session.h"

namespace vantrel::builtin_agent {

struct AcceptedPrompt {
    Json id;       // the JSON-RPC id to answer
    Json request;  // the session/prompt params
    std::shared_ptr<BuiltinSession> session;
    CancelReceiver cancel;
};

// Answers {"stopReason": "end_turn"} or {"stopReason": "cancelled"}, the
// turn's error or the time-out as an error, and a failed save as an error
// carrying the save's message whatever the turn did. The state's active
// request is given up before the answer, and also when the task is dropped.
Task<void> run_prompt_request(AcpServerContext context, AcceptedPrompt prompt);

}  // namespace vantrel::builtin_agent
