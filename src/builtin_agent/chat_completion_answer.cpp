/*
 * Reads chat completion answers, either as one whole body or as a series of stream events, into
 * the same `CompletionResponse`. In both forms the content is ordered reasoning, then text, then
 * tool calls, and shared helpers decode the parts. For a stream, `on_event` parses each chunk,
 * `take_delta` adds its pieces to the accumulated state, and `finish` assembles the result on
 * "[DONE]". Text is handed out as it arrives, whereas reasoning and calls are held until the end
 * because their pieces are incomplete before that. Once `ended_` is set, by completion or by an
 * error, further events yield nothing.
 */
#include "builtin_agent/chat_completion_answer.h"

#include <algorithm>

#include "base/uuid.h"

namespace vantrel::builtin_agent {

namespace {

constexpr const char* kInvalidCompletionAnswer = "云服务响应无效";

// Absent, negative, fractional and non-numeric counts all read as 0, so odd usage data does not
// fail an answer.
std::uint64_t count_member(const Json& object, const char* key) {
    const Json* value = json_member(object, key);
    return value && value->is_number_unsigned() ? value->get<std::uint64_t>() : 0;
}

std::optional<Usage> read_usage(const Json& body) {
    const Json* usage = json_member(body, "usage");
    if (!usage || !usage->is_object()) return std::nullopt;
    return Usage{count_member(*usage, "prompt_tokens"), count_member(*usage, "completion_tokens"),
                 count_member(*usage, "total_tokens")};
}

std::string text_member(const Json& object, const char* key) {
    const std::string* text = json_string_member(object, key);
    return text ? *text : std::string();
}

std::optional<std::string> optional_text_member(const Json& object, const char* key) {
    const std::string* text = json_string_member(object, key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// Which member of a reasoning detail holds its words, by its "type".
Reasoning::Kind reasoning_kind(std::string_view type) {
    if (type == "reasoning.summary") return Reasoning::Kind::summary;
    if (type == "reasoning.encrypted") return Reasoning::Kind::encrypted;
    return Reasoning::Kind::text;
}

// The counterpart of `reasoning_kind`: encrypted details carry their content in "data", the other
// kinds in a member named after them.
const char* reasoning_member(Reasoning::Kind kind) {
    switch (kind) {
    case Reasoning::Kind::summary: return "summary";
    case Reasoning::Kind::encrypted: return "data";
    case Reasoning::Kind::text: break;
    }
    return "text";
}

// Adds one detail (or a delta of one) to `reasoning`.
void merge_reasoning_detail(const Json& detail, Reasoning& reasoning) {
    // `kind` must be set beforehand, as it selects the member read. Words are appended, while
    // signature, id and format are replaced by the latest value given.
    reasoning.text += text_member(detail, reasoning_member(reasoning.kind));
    if (auto signature = optional_text_member(detail, "signature")) reasoning.signature = std::move(signature);
    if (auto id = optional_text_member(detail, "id")) reasoning.id = std::move(id);
    if (auto format = optional_text_member(detail, "format")) reasoning.format = std::move(format);
}

// Members of a tool call beyond what every call has, kept to be sent back.
void merge_call_extras(const Json& call, Json& extra) {
    // When several deltas of one call carry the same extra key, the last value wins; values are
    // not joined.
    for (const auto& [key, value] : call.items())
        if (key != "index" && key != "id" && key != "type" && key != "function") extra[key] = value;
}

// A call without an id gets a generated one, so that its result can still refer to it.
// `additional_params` stays unset when there are no extras.
ToolCall finished_call(std::string id, std::string name, std::string arguments, const Json& extra) {
    ToolCall call{.id = id.empty() ? "call_" + new_uuid_v4() : std::move(id),
                  .function = {std::move(name), std::move(arguments)}};
    if (!extra.empty()) call.additional_params = extra;
    return call;
}

// Finds the entry for an index or appends a fresh one, so an index occurs once and entries stand
// in order of arrival. The reference is good only until the next insertion, which may move the
// vector's storage.
template <typename T>
T& by_index(std::vector<std::pair<std::uint64_t, T>>& entries, std::uint64_t index) {
    for (auto& [at, entry] : entries)
        if (at == index) return entry;
    return entries.emplace_back(index, T{}).second;
}

// A detail or call without a usable "index" is identified by its place in the delta's array.
std::uint64_t index_of(const Json& entry, std::uint64_t fallback) {
    const Json* index = json_member(entry, "index");
    return index && index->is_number_unsigned() ? index->get<std::uint64_t>() : fallback;
}

}  // namespace

// None means either no error member or one without readable text. `on_event` therefore tests for
// the member itself and supplies its own wording in the second case.
std::optional<std::string> error_message_of(const Json& body) {
    const Json* error = json_member(body, "error");
    if (!error) return std::nullopt;
    if (error->is_string()) return error->get<std::string>();
    if (const std::string* message = json_string_member(*error, "message")) return *message;
    return std::nullopt;
}

// An error message takes precedence over any choices in the same body. Only the first choice is
// read.
Result<CompletionResponse> read_completion_answer(const Json& body) {
    if (auto message = error_message_of(body)) return Error(*message);
    const Json* choices = json_member(body, "choices");
    if (!choices || !choices->is_array() || choices->empty()) return Error(kInvalidCompletionAnswer);
    const Json* message = json_member(choices->front(), "message");
    if (!message || !message->is_object()) return Error(kInvalidCompletionAnswer);

    CompletionResponse response;
    response.message.id = optional_text_member(body, "id");
    response.usage = read_usage(body);
    auto& content = response.message.content;
    const Json* details = json_member(*message, "reasoning_details");
    // The detailed form wins over the plain "reasoning" string, so the same reasoning is not
    // recorded twice. An empty array falls through to the plain string.
    if (details && details->is_array() && !details->empty()) {
        for (const Json& detail : *details) {
            Reasoning reasoning{.kind = reasoning_kind(text_member(detail, "type"))};
            merge_reasoning_detail(detail, reasoning);
            content.emplace_back(std::move(reasoning));
        }
    } else if (const std::string* reasoning = json_string_member(*message, "reasoning"); reasoning && !reasoning->empty()) {
        content.emplace_back(Reasoning{.text = *reasoning});
    }
    if (const std::string* text = json_string_member(*message, "content"); text && !text->empty())
        content.emplace_back(TextContent{*text});
    if (const Json* calls = json_member(*message, "tool_calls"); calls && calls->is_array()) {
        for (const Json& call : *calls) {
            const Json* function = json_member(call, "function");
            // A call without "function" fails the whole answer, while a missing name or missing
            // arguments merely become empty text.
            if (!function) return Error(kInvalidCompletionAnswer);
            Json extra = Json::object();
            merge_call_extras(call, extra);
            content.emplace_back(finished_call(text_member(call, "id"), text_member(*function, "name"),
                                               text_member(*function, "arguments"), extra));
        }
    }
    return response;
}

// Returns what this one event makes available: often nothing, a text piece, a final error, or
// everything `finish` produces.
std::vector<StreamItem> ChatStreamAccumulator::on_event(std::string_view data) {
    if (ended_) return {};
    if (data == "[DONE]") return finish();
    auto chunk = parse_json(data);
    if (!chunk.ok() || !chunk->is_object()) {
        ended_ = true;
        return {StreamError{kInvalidCompletionAnswer}};
    }
    if (json_member(*chunk, "error")) {
        ended_ = true;
        return {StreamError{error_message_of(*chunk).value_or("模型请求失败")}};
    }
    // The first id seen is kept. Usage is the other way round: a later report replaces an earlier
    // one, and a chunk without usage leaves it alone.
    if (!reply_id_) reply_id_ = optional_text_member(*chunk, "id");
    if (auto usage = read_usage(*chunk)) usage_ = usage;
    std::vector<StreamItem> items;
    if (const Json* choices = json_member(*chunk, "choices"); choices && choices->is_array() && !choices->empty()) {
        if (const Json* delta = json_member(choices->front(), "delta"); delta && delta->is_object()) {
            // The new piece is whatever `take_delta` appended. If `text_` held "Hel" (3 bytes) and
            // the delta brings "lo", the item is the part from 3 on, "lo". A delta carrying only
            // reasoning or calls produces no item.
            const std::size_t text_before = text_.size();
            take_delta(*delta);
            if (text_.size() > text_before) items.emplace_back(TextDelta{text_.substr(text_before)});
        }
    }
    return items;
}

// Reasoning strings and reasoning details are both gathered here; `finish` chooses between them,
// since a later chunk may still bring the first detail.
void ChatStreamAccumulator::take_delta(const Json& delta) {
    if (const std::string* text = json_string_member(delta, "content")) text_ += *text;
    if (const std::string* reasoning = json_string_member(delta, "reasoning")) reasoning_text_ += *reasoning;
    if (const Json* details = json_member(delta, "reasoning_details"); details && details->is_array()) {
        std::uint64_t position = 0;
        for (const Json& detail : *details) {
            // `position` advances for every detail, with or without its own index. Two details
            // lacking one are matched to entries 0 and 1, and the next delta's pair continues the
            // same two.
            PartialReasoning& partial = by_index(details_, index_of(detail, position++));
            // The first non-empty type settles the kind, so later pieces that omit "type" are
            // still read from the right member.
            if (partial.type.empty()) {
                partial.type = text_member(detail, "type");
                partial.reasoning.kind = reasoning_kind(partial.type);
            }
            merge_reasoning_detail(detail, partial.reasoning);
        }
    }
    if (const Json* calls = json_member(delta, "tool_calls"); calls && calls->is_array()) {
        std::uint64_t position = 0;
        for (const Json& call : *calls) {
            PartialCall& partial = by_index(calls_, index_of(call, position++));
            // Id and name are taken whole from the first piece that has them, whereas arguments
            // are concatenated: `{"a"` followed by `:1}` gives `{"a":1}`. They are not parsed
            // here, because a single piece need not be valid JSON.
            if (const std::string* id = json_string_member(call, "id"); id && partial.id.empty()) partial.id = *id;
            if (const Json* function = json_member(call, "function")) {
                if (const std::string* name = json_string_member(*function, "name"); name && partial.name.empty())
                    partial.name = *name;
                if (const std::string* arguments = json_string_member(*function, "arguments"))
                    partial.arguments += *arguments;
            }
            merge_call_extras(call, partial.extra);
        }
    }
}

// Assembles the final message and lists its parts as items: reasoning first, then calls, and the
// complete response last. Accumulated members are moved out, which is fine because `ended_` keeps
// later events from using them.
std::vector<StreamItem> ChatStreamAccumulator::finish() {
    ended_ = true;
    const auto by_position = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Entries were stored in order of arrival; sorting by index restores the model's order, so
    // arrivals 1, 0 become 0, 1.
    std::stable_sort(details_.begin(), details_.end(), by_position);
    std::stable_sort(calls_.begin(), calls_.end(), by_position);
    CompletionResponse response;
    response.message.id = reply_id_;
    response.usage = usage_;
    auto& content = response.message.content;
    std::vector<StreamItem> items;
    if (!details_.empty()) {
        for (auto& [index, partial] : details_) content.emplace_back(std::move(partial.reasoning));
    } else if (!reasoning_text_.empty()) {
        content.emplace_back(Reasoning{.text = std::move(reasoning_text_)});
    }
    // Must run before text or calls are added: `content` holds nothing but reasoning at this
    // point, and `std::get` would throw on another alternative.
    for (const AssistantContent& reasoning : content) items.emplace_back(std::get<Reasoning>(reasoning));
    // Text goes into the message only, not into the items, since it was already delivered piece by
    // piece.
    if (!text_.empty()) content.emplace_back(TextContent{std::move(text_)});
    for (auto& [index, partial] : calls_) {
        ToolCall call = finished_call(std::move(partial.id), std::move(partial.name), std::move(partial.arguments),
                                      partial.extra);
        // The call is needed twice: the item takes a copy before the original is moved into the
        // message.
        items.emplace_back(call);
        content.emplace_back(std::move(call));
    }
    items.emplace_back(std::move(response));
    return items;
}

}  // namespace vantrel::builtin_agent
