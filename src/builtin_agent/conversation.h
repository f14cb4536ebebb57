#pragma once
// The built-in agent's conversation: what the agent loop runs on, what a
// session file keeps under "messages", and what the hosted model client
// converts into a chat-completions request. One form for all three, so a
// stored conversation is handed back to the model as it was.
//
// Stored form (`message_to_json` / `message_from_json`), one JSON object per
// message, members in the order written here:
//   {"role": "system", "content": <text>}
//   {"role": "user", "content": [<user item>, ...]}
//   {"role": "assistant", "id": <text or null>, "content": [<assistant item>, ...]}
// Items name their kind in "type":
//   {"type": "text", "text"}
//   {"type": "image", "data", "format"?, "media_type"?, "detail"?, "additional_params"?}
//   {"type": "audio" | "video" | "document", "data", "format"?, "media_type"?}
//   {"type": "toolresult", "id", "call_id"?, "content": [<tool result item>, ...]}
//       tool result items: text, image, or {"type": "json", "json": <value>}
//   {"type": "toolcall", "id", "call_id"?, "function": {"name", "arguments"},
//    "signature"?, "additional_params"?}
//   {"type": "reasoning", "kind": "text" | "summary" | "encrypted", "text",
//    "id"?, "signature"?, "format"?}
// Members marked "?" are left out when absent. Reading refuses an unknown
// role or kind and a member of the wrong type, so nothing is dropped
// silently; unknown members of an item are ignored.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::builtin_agent {

struct TextContent {
    std::string text;
};

// Where a media item's bytes are: inline Base64, or a URL the model fetches.
enum class MediaFormat { base64, url };

struct ImageContent {
    std::string data;                       // Base64 of the bytes, or the URL
    MediaFormat format = MediaFormat::base64;
    std::optional<std::string> media_type;  // "image/png"; required to send Base64 data
    std::optional<std::string> detail;      // "low", "high", "auto"
    std::optional<Json> additional_params;  // provider extras, kept as given
};

// Audio, video and documents a user message may hold. The hosted client
// sends none of them: the built-in agent takes text prompts only, and a
// request carrying one fails to convert rather than losing it unseen.
struct MediaContent {
    enum class Kind { audio, video, document };
    Kind kind = Kind::document;
    std::string data;
    MediaFormat format = MediaFormat::base64;
    std::optional<std::string> media_type;
};

// A tool result item: the tool's text, a picture it returned, or JSON it
// returned as a value (sent as its compact text).
struct JsonContent {
    Json value;
};
using ToolResultItem = std::variant<TextContent, ImageContent, JsonContent>;

// The result of one tool call, carried in a user message.
struct ToolResult {
    std::string id;                      // the id of the tool call it answers
    std::optional<std::string> call_id;  // the provider's call id, when it differs
    std::vector<ToolResultItem> content;
    // The id the model knows the call by.
    const std::string& wire_id() const { return call_id ? *call_id : id; }
};

using UserContent = std::variant<TextContent, ImageContent, MediaContent, ToolResult>;

struct ToolFunction {
    std::string name;
    std::string arguments;  // the JSON text as the model wrote it, not re-parsed
};

struct ToolCall {
    std::string id;
    std::optional<std::string> call_id;
    ToolFunction function;
    // A provider's proof of the reasoning behind the call; kept for that
    // provider's next request and dropped when the model changes.
    std::optional<std::string> signature;
    // Members of the model's tool call beyond id, type and function, handed
    // back with it as they came.
    std::optional<Json> additional_params;
    const std::string& wire_id() const { return call_id ? *call_id : id; }
};

// One piece of the model's reasoning as the service reports it: readable
// text, a summary, or an encrypted form only the provider reads back.
struct Reasoning {
    enum class Kind { text, summary, encrypted };
    Kind kind = Kind::text;
    std::string text;  // the text, the summary, or the encrypted data
    std::optional<std::string> id;
    std::optional<std::string> signature;
    std::optional<std::string> format;  // the provider's name for the form
};

using AssistantContent = std::variant<TextContent, ToolCall, Reasoning, ImageContent>;

struct SystemMessage {
    std::string content;
};

struct UserMessage {
    std::vector<UserContent> content;
};

struct AssistantMessage {
    std::optional<std::string> id;  // the model's id of the reply, when it gave one
    std::vector<AssistantContent> content;
};

using Message = std::variant<SystemMessage, UserMessage, AssistantMessage>;

// A user message with one text.
Message user_text_message(std::string text);
// An assistant message without id holding one text.
Message assistant_text_message(std::string text);

// A user message with at least one content that is not a tool result:
// something the user said, not a tool answering.
bool is_real_user_turn(const Message& message);

// The image's JSON form {"data", "media_type", "detail", "additional_params"},
// absent members left out: what its size is counted on.
Json image_json_form(const ImageContent& image);

Json message_to_json(const Message& message);
Result<Message> message_from_json(const Json& value);
Json messages_to_json(const std::vector<Message>& messages);
Result<std::vector<Message>> messages_from_json(const Json& value);

}  // namespace vantrel::builtin_agent
