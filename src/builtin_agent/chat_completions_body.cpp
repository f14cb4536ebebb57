/*
 * Walks the request's history in order and appends wire messages to one array, which then becomes
 * part of the body. One history message may give several entries or none: a user message splits
 * into tool answers and a user entry, and an assistant message may vanish. Failures travel up
 * through TRY, so a body comes back only when the whole history converted. The fixed members are
 * set first and the additional ones merged last, because the merge only fills gaps.
 */
#include "builtin_agent/chat_completions_body.h"

#include "base/overloaded.h"

namespace vantrel::builtin_agent {

namespace {

// A URL is passed on untouched, with or without a media type. Base64 data needs one, as it becomes
// part of the data URL: "image/png" with "AAAA" gives "data:image/png;base64,AAAA".
Result<std::string> image_url(const ImageContent& image) {
    if (image.format == MediaFormat::url) return image.data;
    if (!image.media_type || image.media_type->empty()) return Error("图片缺少媒体类型，无法发送给模型");
    return "data:" + *image.media_type + ";base64," + image.data;
}

Result<Json> image_part(const ImageContent& image) {
    Json url{{"url", TRY(image_url(image))}};
    if (image.detail) url["detail"] = *image.detail;
    return Json{{"type", "image_url"}, {"image_url", std::move(url)}};
}

// The line feed depends on the text gathered so far, not on the number of pieces: "" then "a"
// gives "a", while "a" then "" gives "a\n".
void append_line(std::string& text, std::string_view piece) {
    if (!text.empty()) text += '\n';
    text += piece;
}

// Pictures match neither branch and are skipped. A result holding only pictures still gives a
// message, with "" as its content, so the call keeps its answer.
Json tool_message(const ToolResult& result) {
    std::string text;
    for (const ToolResultItem& item : result.content) {
        if (const auto* piece = std::get_if<TextContent>(&item)) append_line(text, piece->text);
        else if (const auto* json = std::get_if<JsonContent>(&item)) append_line(text, to_compact_json(json->value));
    }
    return Json{{"role", "tool"}, {"tool_call_id", result.wire_id()}, {"content", std::move(text)}};
}

// Tool answers go straight into `messages` while other contents wait in `parts`, so a text placed
// before a tool result still comes out after it. The chat format wants tool answers directly
// behind the assistant message that made the calls. On failure, answers already appended stay in
// `messages`; the caller gives up the whole array then.
Result<void> append_user_message(const UserMessage& user, Json& messages) {
    Json parts = Json::array();
    for (const UserContent& content : user.content) {
        if (const auto* result = std::get_if<ToolResult>(&content)) {
            messages.push_back(tool_message(*result));
        } else if (const auto* text = std::get_if<TextContent>(&content)) {
            parts.push_back(Json{{"type", "text"}, {"text", text->text}});
        } else if (const auto* image = std::get_if<ImageContent>(&content)) {
            parts.push_back(TRY(image_part(*image)));
        } else {
            return Error("模型请求含有无法发送的媒体（音频、视频或文档）");
        }
    }
    if (!parts.empty()) messages.push_back(Json{{"role", "user"}, {"content", std::move(parts)}});
    return {};
}

// Members of `extra` (an object) that `target` does not have yet.
void add_missing_members(Json& target, const Json& extra) {
    if (!extra.is_object()) return;
    for (const auto& [key, value] : extra.items())
        if (!target.contains(key)) target[key] = value;
}

Json tool_call_entry(const ToolCall& call) {
    Json entry{{"id", call.wire_id()},
               {"type", "function"},
               {"function", {{"name", call.function.name}, {"arguments", call.function.arguments}}}};
    // The fixed members are in place before the merge, so an "id", "type" or "function" among the
    // additional parameters is ignored.
    if (call.additional_params) add_missing_members(entry, *call.additional_params);
    return entry;
}

Json reasoning_detail(const Reasoning& reasoning) {
    Json detail;
    switch (reasoning.kind) {
    case Reasoning::Kind::text: detail = {{"type", "reasoning.text"}, {"text", reasoning.text}}; break;
    case Reasoning::Kind::summary: detail = {{"type", "reasoning.summary"}, {"summary", reasoning.text}}; break;
    case Reasoning::Kind::encrypted: detail = {{"type", "reasoning.encrypted"}, {"data", reasoning.text}}; break;
    }
    if (reasoning.signature) detail["signature"] = *reasoning.signature;
    if (reasoning.id) detail["id"] = *reasoning.id;
    if (reasoning.format) detail["format"] = *reasoning.format;
    return detail;
}

void append_assistant_message(const AssistantMessage& assistant, Json& messages) {
    // Optional, so that an empty text still counts as text: it is sent as "" even beside tool
    // calls, and it keeps the message from being left out.
    std::optional<std::string> text;
    Json calls = Json::array();
    Json details = Json::array();
    for (const AssistantContent& content : assistant.content) {
        std::visit(Overloaded{[&](const TextContent& piece) {
                                  if (!text) text.emplace();
                                  else *text += '\n';
                                  *text += piece.text;
                              },
                              [&](const ToolCall& call) { calls.push_back(tool_call_entry(call)); },
                              [&](const Reasoning& reasoning) { details.push_back(reasoning_detail(reasoning)); },
                              [](const ImageContent&) {}},
                   content);
    }
    if (!text && calls.empty() && details.empty()) return;
    Json message{{"role", "assistant"}};
    // Without any text, tool calls give null and reasoning alone gives "".
    message["content"] = text ? Json(*text) : calls.empty() ? Json("") : Json();
    if (!calls.empty()) message["tool_calls"] = std::move(calls);
    if (!details.empty()) message["reasoning_details"] = std::move(details);
    messages.push_back(std::move(message));
}

}  // namespace

Result<Json> chat_completions_body(const ModelRequest& request, std::string_view fallback_model, CompletionMode mode) {
    if (request.additional_params && !request.additional_params->is_null() && !request.additional_params->is_object())
        return Error("模型请求的附加参数必须是 JSON 对象");
    Json messages = Json::array();
    if (request.preamble) messages.push_back(Json{{"role", "system"}, {"content", *request.preamble}});
    for (const Message& message : request.history) {
        if (const auto* system = std::get_if<SystemMessage>(&message))
            messages.push_back(Json{{"role", "system"}, {"content", system->content}});
        else if (const auto* user = std::get_if<UserMessage>(&message))
            TRY(append_user_message(*user, messages));
        else
            append_assistant_message(std::get<AssistantMessage>(message), messages);
    }
    Json body = Json::object();
    body["model"] = request.model ? *request.model : std::string(fallback_model);
    body["messages"] = std::move(messages);
    if (!request.tools.empty()) {
        Json tools = Json::array();
        for (const ToolDefinition& tool : request.tools)
            tools.push_back(Json{{"type", "function"},
                                 {"function",
                                  {{"name", tool.name}, {"description", tool.description}, {"parameters", tool.parameters}}}});
        body["tools"] = std::move(tools);
    }
    body["stream"] = mode == CompletionMode::streaming;
    // A member left out above can still come in here, such as "tools" when the request has none of
    // its own.
    if (request.additional_params) add_missing_members(body, *request.additional_params);
    return body;
}

}  // namespace vantrel::builtin_agent
