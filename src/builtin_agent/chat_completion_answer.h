#pragma once
// The hosted model's answer in the conversation form: a whole reply read at
// once, or the events of a streamed reply turned into items as they come.
//
// Streamed chunks carry deltas: reply text, reasoning ("reasoning" text or
// "reasoning_details" pieces by "index"), tool calls by "index" whose
// "arguments" arrive in fragments, and "usage". Reply text is handed on
// piece by piece; reasoning and tool calls only once "[DONE]" shows that
// they are complete, followed by the final message. A chunk with "error"
// ends the stream with its message.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "builtin_agent/conversation.h"

namespace vantrel::builtin_agent {

struct Usage {
    std::uint64_t input_tokens = 0;   // "prompt_tokens"
    std::uint64_t output_tokens = 0;  // "completion_tokens"
    std::uint64_t total_tokens = 0;
};

struct CompletionResponse {
    AssistantMessage message;  // reasoning first, then the text, then the tool calls
    std::optional<Usage> usage;
};

struct TextDelta {
    std::string text;
};
struct StreamError {
    std::string message;
};
using StreamItem = std::variant<TextDelta, Reasoning, ToolCall, CompletionResponse, StreamError>;

// A one-shot answer body: its first choice's message, or the "error"'s
// message, or "云服务响应无效" for a body of another shape.
Result<CompletionResponse> read_completion_answer(const Json& body);

// The text of {"error": {"message"}} (or {"error": "text"}), else nullopt.
std::optional<std::string> error_message_of(const Json& body);

class ChatStreamAccumulator {
public:
    // The items one event's data gives; after "[DONE]" or an error nothing
    // further is read.
    std::vector<StreamItem> on_event(std::string_view data);
    bool ended() const { return ended_; }

private:
    struct PartialCall {
        std::string id;
        std::string name;
        std::string arguments;
        Json extra = Json::object();
    };
    struct PartialReasoning {
        std::string type;
        Reasoning reasoning;
    };
    void take_delta(const Json& delta);
    std::vector<StreamItem> finish();

    std::optional<std::string> reply_id_;
    std::string text_;
    std::string reasoning_text_;
    std::vector<std::pair<std::uint64_t, PartialReasoning>> details_;
    std::vector<std::pair<std::uint64_t, PartialCall>> calls_;
    std::optional<Usage> usage_;
    bool ended_ = false;
};

}  // namespace vantrel::builtin_agent
