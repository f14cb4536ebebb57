/*
 * Converts conversation messages to their stored JSON and back, with one writer and one reader for
 * each kind of item. Writing cannot report an error and leaves out most absent members; reading
 * checks each required member and stops at the first fault, which TRY carries up to the caller.
 * The message functions pick the item functions by variant type when writing and by "role" and
 * "type" when reading. The two directions must stay in step: a kind added to a writer needs its
 * name in the matching reader, or stored sessions stop loading.
 */
#include "builtin_agent/conversation.h"

#include "base/overloaded.h"

namespace vantrel::builtin_agent {

namespace {

constexpr const char* kInvalidMessages = "会话消息无效";

// Reading failures in this file are built here, so they share one outer message around their own
// detail.
Error invalid(std::string detail) { return Error(std::move(detail)).wrap(kInvalidMessages); }

// Only an absent value is left out; a present but empty string is written as "" and reads back as
// present.
void put_optional(Json& object, const char* key, const std::optional<std::string>& value) {
    if (value) object[key] = *value;
}

// An empty string is accepted. A missing member and one of another type give the same error, for
// instance "text" must be a string.
Result<std::string> required_message_text(const Json& object, const char* key) {
    if (const std::string* text = json_string_member(object, key)) return *text;
    return invalid(std::string("\"") + key + "\" must be a string");
}

// Missing and null both read as absent, so null is accepted where a writer would have left the
// member out. Any other type that is not a string fails instead of being taken as absent.
Result<std::optional<std::string>> optional_text(const Json& object, const char* key) {
    const Json* member = json_member(object, key);
    if (!member || member->is_null()) return std::optional<std::string>();
    if (!member->is_string()) return invalid(std::string("\"") + key + "\" must be a string");
    return std::optional<std::string>(member->get<std::string>());
}

// Takes a value of any type without checking it. A stored null reads as absent, so a member
// written from a present JSON null does not come back as present.
std::optional<Json> optional_json(const Json& object, const char* key) {
    const Json* member = json_member(object, key);
    if (!member || member->is_null()) return std::nullopt;
    return *member;
}

// The result points into `object` instead of copying the array, so `object` must outlive the loop
// that walks the items. An empty array is accepted.
Result<const Json*> content_array(const Json& object) {
    const Json* content = json_member(object, "content");
    if (!content || !content->is_array()) return invalid("\"content\" must be an array");
    return content;
}

const char* format_name(MediaFormat format) { return format == MediaFormat::url ? "url" : "base64"; }

// A missing format means Base64, which matches the writers: they name the format only for URLs. An
// empty string is not a missing one and is refused.
Result<MediaFormat> read_format(const Json& object) {
    const auto name = TRY(optional_text(object, "format"));
    if (!name || *name == "base64") return MediaFormat::base64;
    if (*name == "url") return MediaFormat::url;
    return invalid("unknown media format " + *name);
}

// These names are the "type" values that read_user_item compares against, so both must change
// together. The return after the switch is reached only by a value outside the enumeration.
const char* media_kind_name(MediaContent::Kind kind) {
    switch (kind) {
    case MediaContent::Kind::audio: return "audio";
    case MediaContent::Kind::video: return "video";
    case MediaContent::Kind::document: return "document";
    }
    return "document";
}

// read_reasoning must know each of these names, since it refuses a kind it does not recognise.
const char* reasoning_kind_name(Reasoning::Kind kind) {
    switch (kind) {
    case Reasoning::Kind::text: return "text";
    case Reasoning::Kind::summary: return "summary";
    case Reasoning::Kind::encrypted: return "encrypted";
    }
    return "text";
}

Json text_json(const TextContent& text) { return Json{{"type", "text"}, {"text", text.text}}; }

Json image_json(const ImageContent& image) {
    Json out{{"type", "image"}, {"data", image.data}};
    // Base64 is the default on reading, so only a URL has to be marked.
    if (image.format == MediaFormat::url) out["format"] = format_name(image.format);
    put_optional(out, "media_type", image.media_type);
    put_optional(out, "detail", image.detail);
    if (image.additional_params) out["additional_params"] = *image.additional_params;
    return out;
}

Json media_json(const MediaContent& media) {
    Json out{{"type", media_kind_name(media.kind)}, {"data", media.data}};
    if (media.format == MediaFormat::url) out["format"] = format_name(media.format);
    put_optional(out, "media_type", media.media_type);
    return out;
}

// Items keep their order. Unlike the chat-completions body, the stored form keeps pictures a tool
// returned, so they survive a save and a reload.
Json tool_result_json(const ToolResult& result) {
    Json out{{"type", "toolresult"}, {"id", result.id}};
    put_optional(out, "call_id", result.call_id);
    Json items = Json::array();
    for (const ToolResultItem& item : result.content)
        items.push_back(std::visit(Overloaded{[](const TextContent& text) { return text_json(text); },
                                              [](const ImageContent& image) { return image_json(image); },
                                              [](const JsonContent& json) {
                                                  // The value is nested as JSON, not turned into text,
                                                  // so its types are kept. A null value is written too
                                                  // and reads back as null.
                                                  return Json{{"type", "json"}, {"json", json.value}};
                                              }},
                                   item));
    out["content"] = std::move(items);
    return out;
}

// The arguments are written as one JSON string, not as an object, so text that is not valid JSON
// survives as the model wrote it.
Json tool_call_json(const ToolCall& call) {
    Json out{{"type", "toolcall"}, {"id", call.id}};
    put_optional(out, "call_id", call.call_id);
    out["function"] = Json{{"name", call.function.name}, {"arguments", call.function.arguments}};
    put_optional(out, "signature", call.signature);
    if (call.additional_params) out["additional_params"] = *call.additional_params;
    return out;
}

Json reasoning_json(const Reasoning& reasoning) {
    Json out{{"type", "reasoning"}, {"kind", reasoning_kind_name(reasoning.kind)}, {"text", reasoning.text}};
    put_optional(out, "id", reasoning.id);
    put_optional(out, "signature", reasoning.signature);
    put_optional(out, "format", reasoning.format);
    return out;
}

Result<TextContent> read_text(const Json& item) { return TextContent{TRY(required_message_text(item, "text"))}; }

Result<ImageContent> read_image(const Json& item) {
    ImageContent image;
    image.data = TRY(required_message_text(item, "data"));
    image.format = TRY(read_format(item));
    image.media_type = TRY(optional_text(item, "media_type"));
    image.detail = TRY(optional_text(item, "detail"));
    image.additional_params = optional_json(item, "additional_params");
    return image;
}

// The caller has already read "type" and passes the kind it stands for. The media type stays
// optional here, even for Base64 data.
Result<MediaContent> read_media(const Json& item, MediaContent::Kind kind) {
    MediaContent media{.kind = kind};
    media.data = TRY(required_message_text(item, "data"));
    media.format = TRY(read_format(item));
    media.media_type = TRY(optional_text(item, "media_type"));
    return media;
}

// One bad item fails the whole result, so a tool's answer is never loaded in part. Nested tool
// results and audio, video or documents are refused as unknown items.
Result<ToolResult> read_tool_result(const Json& item) {
    ToolResult result;
    result.id = TRY(required_message_text(item, "id"));
    result.call_id = TRY(optional_text(item, "call_id"));
    for (const Json& entry : *TRY(content_array(item))) {
        // For "json", a missing value is not an error: {"type": "json"} gives a JsonContent
        // holding null.
        const std::string type = TRY(required_message_text(entry, "type"));
        if (type == "text") result.content.emplace_back(TRY(read_text(entry)));
        else if (type == "image") result.content.emplace_back(TRY(read_image(entry)));
        else if (type == "json") result.content.emplace_back(JsonContent{optional_json(entry, "json").value_or(Json())});
        else return invalid("unknown tool result item " + type);
    }
    return result;
}

// "function" and both of its members are required, but the arguments are only checked to be a
// string, not parsed. An empty argument text therefore loads.
Result<ToolCall> read_tool_call(const Json& item) {
    ToolCall call;
    call.id = TRY(required_message_text(item, "id"));
    call.call_id = TRY(optional_text(item, "call_id"));
    const Json* function = json_member(item, "function");
    if (!function || !function->is_object()) return invalid("\"function\" must be an object");
    call.function.name = TRY(required_message_text(*function, "name"));
    call.function.arguments = TRY(required_message_text(*function, "arguments"));
    call.signature = TRY(optional_text(item, "signature"));
    call.additional_params = optional_json(item, "additional_params");
    return call;
}

// "kind" must be present although the struct has a default, so a piece without it is refused and
// encrypted data cannot be mistaken for readable text.
Result<Reasoning> read_reasoning(const Json& item) {
    Reasoning reasoning;
    const std::string kind = TRY(required_message_text(item, "kind"));
    if (kind == "text") reasoning.kind = Reasoning::Kind::text;
    else if (kind == "summary") reasoning.kind = Reasoning::Kind::summary;
    else if (kind == "encrypted") reasoning.kind = Reasoning::Kind::encrypted;
    else return invalid("unknown reasoning kind " + kind);
    reasoning.text = TRY(required_message_text(item, "text"));
    reasoning.id = TRY(optional_text(item, "id"));
    reasoning.signature = TRY(optional_text(item, "signature"));
    reasoning.format = TRY(optional_text(item, "format"));
    return reasoning;
}

// The accepted types mirror the UserContent variant. A "toolcall" or "reasoning" item is therefore
// refused here, though it is valid in an assistant message.
Result<UserContent> read_user_item(const Json& item) {
    const std::string type = TRY(required_message_text(item, "type"));
    if (type == "text") return UserContent(TRY(read_text(item)));
    if (type == "image") return UserContent(TRY(read_image(item)));
    if (type == "audio") return UserContent(TRY(read_media(item, MediaContent::Kind::audio)));
    if (type == "video") return UserContent(TRY(read_media(item, MediaContent::Kind::video)));
    if (type == "document") return UserContent(TRY(read_media(item, MediaContent::Kind::document)));
    if (type == "toolresult") return UserContent(TRY(read_tool_result(item)));
    return invalid("unknown user item " + type);
}

// The counterpart for AssistantContent: "toolresult" and the audio, video and document types are
// refused.
Result<AssistantContent> read_assistant_item(const Json& item) {
    const std::string type = TRY(required_message_text(item, "type"));
    if (type == "text") return AssistantContent(TRY(read_text(item)));
    if (type == "toolcall") return AssistantContent(TRY(read_tool_call(item)));
    if (type == "reasoning") return AssistantContent(TRY(read_reasoning(item)));
    if (type == "image") return AssistantContent(TRY(read_image(item)));
    return invalid("unknown assistant item " + type);
}

}  // namespace

Message user_text_message(std::string text) { return UserMessage{{TextContent{std::move(text)}}}; }

// The missing id is stored as null by message_to_json and reads back as absent.
Message assistant_text_message(std::string text) { return AssistantMessage{std::nullopt, {TextContent{std::move(text)}}}; }

// One content of another kind is enough: a tool result followed by a text counts as a real turn.
// Tool results alone, an empty content list, and system or assistant messages do not.
bool is_real_user_turn(const Message& message) {
    const auto* user = std::get_if<UserMessage>(&message);
    if (!user) return false;
    for (const UserContent& content : user->content)
        if (!std::holds_alternative<ToolResult>(content)) return true;
    return false;
}

// Unlike image_json, this form has neither "type" nor "format", so read_user_item could not load
// it. A URL picture and a Base64 picture with equal members give the same result.
Json image_json_form(const ImageContent& image) {
    Json out{{"data", image.data}};
    put_optional(out, "media_type", image.media_type);
    put_optional(out, "detail", image.detail);
    if (image.additional_params) out["additional_params"] = *image.additional_params;
    return out;
}

// Each inner visit covers every alternative of its variant, so a new content type fails to compile
// until it gets a stored form here.
Json message_to_json(const Message& message) {
    return std::visit(
        Overloaded{
            [](const SystemMessage& system) { return Json{{"role", "system"}, {"content", system.content}}; },
            [](const UserMessage& user) {
                Json items = Json::array();
                for (const UserContent& content : user.content)
                    items.push_back(std::visit(Overloaded{[](const TextContent& text) { return text_json(text); },
                                                          [](const ImageContent& image) { return image_json(image); },
                                                          [](const MediaContent& media) { return media_json(media); },
                                                          [](const ToolResult& result) { return tool_result_json(result); }},
                                               content));
                return Json{{"role", "user"}, {"content", std::move(items)}};
            },
            [](const AssistantMessage& assistant) {
                Json items = Json::array();
                for (const AssistantContent& content : assistant.content)
                    items.push_back(std::visit(Overloaded{[](const TextContent& text) { return text_json(text); },
                                                          [](const ToolCall& call) { return tool_call_json(call); },
                                                          [](const Reasoning& reasoning) { return reasoning_json(reasoning); },
                                                          [](const ImageContent& image) { return image_json(image); }},
                                               content));
                Json out{{"role", "assistant"}};
                // The id is always written, as null when absent, unlike the optional members of
                // items. It is set before "content" to follow the documented member order.
                out["id"] = assistant.id ? Json(*assistant.id) : Json();
                out["content"] = std::move(items);
                return out;
            }},
        message);
}

// The role decides the shape of "content": a string for system, an array for user and assistant. A
// user or assistant message with an empty array loads as a message without contents.
Result<Message> message_from_json(const Json& value) {
    if (!value.is_object()) return invalid("a message must be an object");
    const std::string role = TRY(required_message_text(value, "role"));
    if (role == "system") return Message(SystemMessage{TRY(required_message_text(value, "content"))});
    if (role == "user") {
        UserMessage user;
        for (const Json& item : *TRY(content_array(value))) user.content.push_back(TRY(read_user_item(item)));
        return Message(std::move(user));
    }
    if (role == "assistant") {
        AssistantMessage assistant;
        assistant.id = TRY(optional_text(value, "id"));
        for (const Json& item : *TRY(content_array(value))) assistant.content.push_back(TRY(read_assistant_item(item)));
        return Message(std::move(assistant));
    }
    return invalid("unknown role " + role);
}

// Order and count are kept, and no messages give an empty array, not null, which
// messages_from_json accepts.
Json messages_to_json(const std::vector<Message>& messages) {
    Json out = Json::array();
    for (const Message& message : messages) out.push_back(message_to_json(message));
    return out;
}

// All or nothing: the first message that fails ends the reading, and those already read are
// discarded with the local vector.
Result<std::vector<Message>> messages_from_json(const Json& value) {
    if (!value.is_array()) return invalid("\"messages\" must be an array");
    std::vector<Message> messages;
    messages.reserve(value.size());
    for (const Json& entry : value) messages.push_back(TRY(message_from_json(entry)));
    return messages;
}

}  // namespace vantrel::builtin_agent
