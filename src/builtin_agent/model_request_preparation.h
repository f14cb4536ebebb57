#pragma once
// What runs before every model call, so that a conversation that grows
// without bound (project documents read, frames looked at) still goes out
// within fixed limits, and pictures reach the model only inside user
// messages:
//
// 1. a fresh "vantrel_request_id" among the additional parameters;
// 2. every tool output compacted (project documents without their undo
//    history, JSON without white space, outputs over 32,768 bytes as a
//    marked "partial" excerpt);
// 3. while the request, measured as it would be sent, is too large: the
//    oldest user turn moves into a short text excerpt, then older tool
//    outputs are cut; when nothing is left to drop the call fails;
// 4. the excerpt, if any, as an assistant message after the system messages;
// 5. frames limited to the eight newest within 6 MiB, and those that tools
//    returned moved into user messages marked as untrusted media.
//
// Preparation works on its own copy and keeps nothing between calls.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
#include "builtin_agent/model_request.h"

namespace vantrel::builtin_agent {

inline constexpr std::size_t kToolOutputKeptWhole = 32'768;
inline constexpr std::size_t kFramesSent = 8;
inline constexpr std::size_t kFrameBudgetBytes = 6'291'456;
inline constexpr std::size_t kBodyLimitBytes = 7'340'032;
inline constexpr std::size_t kTextualBodyLimitBytes = 196'608;
inline constexpr std::size_t kMessagesLimit = 220;

inline constexpr const char* kRequestTooLarge =
    "当前请求内容仍过大，请缩小本次读取范围；已完成的操作和聊天记录保留。";

// The request's body as measured: its compact length, the same with every
// picture's data URL counted as "[frame]", and whether it holds at most 220
// messages.
struct RequestMeasure {
    std::size_t full = 0;
    std::size_t textual = 0;
    bool few = true;
    bool fits() const { return few && full <= kBodyLimitBytes && textual <= kTextualBodyLimitBytes; }
};

// The body is converted exactly as it is sent, with the placeholder model
// "vantrel" when the request names none.
Result<RequestMeasure> measure_chat_body(const ModelRequest& request, CompletionMode mode);
// Whether the request fits; a conversion error is returned.
Result<bool> measure_model_request(const ModelRequest& request, CompletionMode mode);

// A tool's text as the model sees it: JSON compacted without project
// history; over 32,768 bytes, the compact JSON of {"partial": true,
// "originalBytes", "excerpt", "guidance"}.
std::string compact_tool_output(std::string_view text);

// At most the eight newest frames within 6 MiB are sent (older ones become
// "Earlier frame omitted; inspect it again if relevant."); frames that tools
// returned travel in a user message right after their tool results.
ModelRequest relocate_tool_frames(ModelRequest request);

// The request to send, or kRequestTooLarge when even the smallest form is
// too large, or the conversion's error.
Result<ModelRequest> prepare_model_request(ModelRequest request, CompletionMode mode);

}  // namespace vantrel::builtin_agent
