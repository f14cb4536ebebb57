#pragma once
// The chat-completions body of a model request, in the dialect of the
// hosted service: the one conversion used both to measure a request and to
// send it, so that what is measured is what goes on the wire.
//
//   {"model", "messages", "tools"?, "stream", <additional members>...}
//
// - system text and system messages: {"role": "system", "content": <text>};
// - a user message: first one {"role": "tool", "tool_call_id", "content"}
//   per tool result (its texts and JSON values joined by line feeds; a
//   picture is never sent in a tool message), then, when it has other
//   contents, {"role": "user", "content": [parts]} with {"type": "text"}
//   and {"type": "image_url", "image_url": {"url", "detail"?}} parts, the
//   pictures as data URLs ("data:<media type>;base64,<data>");
// - an assistant message: {"role": "assistant", "content": <its texts, or
//   null beside tool calls>, "tool_calls"?, "reasoning_details"?}; its
//   pictures are not sent, as the model takes pictures from users only, and
//   a message left with nothing to say is left out;
// - "tools": {"type": "function", "function": {"name", "description",
//   "parameters"}} per tool, left out when there are none;
// - the additional members follow at the top level; they never replace the
//   members above.
// No temperature, token limit, tool choice, cache markers or strict schemas.

#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "builtin_agent/model_request.h"

namespace vantrel::builtin_agent {

// `fallback_model` stands in when the request names no model. Fails for
// additional parameters that are not an object, Base64 pictures without a
// media type, and audio, video or documents.
Result<Json> chat_completions_body(const ModelRequest& request, std::string_view fallback_model, CompletionMode mode);

}  // namespace vantrel::builtin_agent
