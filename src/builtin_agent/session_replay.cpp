/*
 * Rebuilds the updates that show a saved conversation to a client. Recorded updates are returned
 * as they stand; without them each saved message goes through replay_message, which turns its text
 * items into chunk updates in message order, user text being cut by displayed_user_text first.
 */
#include "builtin_agent/session_replay.h"

#include <string>
#include <string_view>

namespace vantrel::builtin_agent {

namespace {

// The beginning of the prompt the turn composes around a user's request.
constexpr std::string_view kComposedPromptStart = "You are the Vantrel video editing assistant.";
constexpr std::string_view kUserRequestMarker = "Current user request: ";

// Both the opening words and the marker must be there, so a user who merely types the marker keeps
// the full text. The first marker counts: a composed prompt ending in "Current user request: trim
// clip 2" shows as "trim clip 2".
std::string displayed_user_text(const std::string& text) {
    if (!text.starts_with(kComposedPromptStart)) return text;
    const std::size_t marker = text.find(kUserRequestMarker);
    if (marker == std::string::npos) return text;
    return text.substr(marker + kUserRequestMarker.size());
}

Json text_update(const char* kind, std::string text) {
    Json content = Json::object();
    content["type"] = "text";
    content["text"] = std::move(text);
    Json update = Json::object();
    update["sessionUpdate"] = kind;
    update["content"] = std::move(content);
    return update;
}

void replay_message(const Json& message, std::vector<Json>& replay) {
    const std::string* role = json_string_member(message, "role");
    if (!role) return;
    const bool user = *role == "user";
    if (!user && *role != "assistant") return;
    const Json* content = json_member(message, "content");
    // Content saved as a plain string instead of an array yields no update.
    if (!content || !content->is_array()) return;
    for (const Json& item : *content) {
        const std::string* text = json_string_member(item, "text");
        if (!text) continue;
        replay.push_back(user ? text_update("user_message_chunk", displayed_user_text(*text))
                              : text_update("agent_message_chunk", *text));
    }
}

}  // namespace

std::vector<Json> build_session_replay(const SavedSession& saved) {
    if (!saved.updates.empty()) return saved.updates;
    std::vector<Json> replay;
    for (const Json& message : saved.messages) replay_message(message, replay);
    return replay;
}

}  // namespace vantrel::builtin_agent
