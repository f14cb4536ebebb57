#pragma once
// What a built-in turn does before it reaches the model: the prompt read
// from the request, the shorter text the conversation shows for it, and the
// session made ready under one hold of its lock (an unfinished turn turned
// into two messages, the history fitted to a new model, the user's message
// shown, the pending record saved).

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "builtin_agent/builtin_session.h"
#include "builtin_agent/conversation.h"

namespace vantrel::builtin_agent {

inline constexpr std::size_t kMaxPromptBytes = 512'000;

// The text blocks of the session/prompt params joined by line feeds. Any
// other block refuses the whole prompt; an empty (after trimming) or
// oversized text gives "消息为空或过长".
Result<std::string> joined_prompt_text(const Json& prompt_request);

// The part after "Current user request: " of a prompt the desktop composed
// (one of its four known beginnings), else the whole prompt.
std::string prompt_display_text(std::string_view prompt);

// What the model is told about a turn that did not end: the last 64 tool
// records and the first 8,192 bytes of the reply.
std::string unfinished_turn_recovery_text(const PendingTurn& pending);

// Drops what only the previous model can read back: reasoning, and the
// signatures and extra parameters of tool calls; an assistant message left
// empty goes too.
void strip_model_specific_content(std::vector<Message>& messages);

struct PreparedTurn {
    std::string project_id;
    std::vector<Message> history;  // the conversation the run starts from
};

// Prepares `session` for a turn of `prompt` with `model` and saves it. Takes
// the session lock itself and writes the file: run it on the blocking pool.
// A stored history that cannot be read fails before anything changes.
Result<PreparedTurn> prepare_builtin_session(BuiltinSession& session, const std::string& prompt,
                                             const std::string& model);

}  // namespace vantrel::builtin_agent
