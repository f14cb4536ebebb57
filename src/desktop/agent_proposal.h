#pragma once
// The turn requests of the agent panel: proposeWithAgent's arguments, read
// in their order with the reply language put before the prompt, and the
// older propose, which always asks the built-in agent.

#include <string>
#include <string_view>

#include "agent/agent_turn.h"
#include "base/result.h"
#include "desktop/native_operation.h"

namespace vantrel::desktop {

// "Interface reply language: <language>. …" and two line feeds before the
// prompt; the language is "Simplified Chinese" only for the exact locale "zh".
std::string with_reply_language(std::string_view prompt, bool chinese);

// `prompt`, `agent` and `requestId` required texts in that order; `history`
// as received; `graphicContext` unless null; `skillId` only as a text.
Result<agent::ProposalRequest> read_agent_proposal(const NativeCall& call);

// `prompt` required; the agent "builtin", no history, a fresh request id.
Result<agent::ProposalRequest> read_builtin_proposal(const NativeCall& call);

}  // namespace vantrel::desktop
