/*
 * Wraps an update in a notification, checks its form and sends it, so a misfit returns as an error
 * before the connection is used. record_session_update first puts the update into the session's
 * stored list under the session mutex, then takes the same sending path.
 */
#include "builtin_agent/session_update_record.h"

#include <memory>
#include <mutex>

#include "base/json_fields.h"
#include "builtin_agent/session_notification_form.h"

namespace vantrel::builtin_agent {

namespace {

// The update's text when it is an agent message chunk of text content.
Json* agent_text_chunk(Json& update) {
    if (!string_member_equals(update, "sessionUpdate", "agent_message_chunk")) return nullptr;
    Json* content = json_member(update, "content");
    if (!content || !string_member_equals(*content, "type", "text")) return nullptr;
    Json* text = json_member(*content, "text");
    return text && text->is_string() ? text : nullptr;
}

// Streamed texts "Hel" and "lo" end as one stored chunk "Hello", but only neighbours join: after a
// tool call a new chunk starts. Only the text is appended; other members of the joining update are
// not stored.
void store_update(std::vector<Json>& updates, const Json& update) {
    Json incoming = update;
    Json* new_text = agent_text_chunk(incoming);
    Json* last_text = updates.empty() ? nullptr : agent_text_chunk(updates.back());
    if (new_text && last_text) {
        last_text->get_ref<std::string&>() += new_text->get_ref<const std::string&>();
        return;
    }
    updates.push_back(std::move(incoming));
}

Json notification_of(const std::string& session_id, Json update) {
    Json notification = Json::object();
    notification["sessionId"] = session_id;
    notification["update"] = std::move(update);
    return notification;
}

}  // namespace

Task<Result<void>> send_session_update(AcpAgentConnection& connection, const std::string& session_id, Json update) {
    Json notification = notification_of(session_id, std::move(update));
    CO_TRY(check_session_notification(notification));
    co_return co_await connection.send_notification("session/update", std::move(notification));
}

Task<Result<void>> record_session_update(AcpAgentConnection& connection, BuiltinSession& session, Json update) {
    std::shared_ptr<const std::string> id;
    {
        // Held for the store and the id only: the block ends before co_await, so the mutex is not
        // kept while the send is suspended.
        std::lock_guard session_lock(session.mutex);
        store_update(session.saved.updates, update);
        id = session.id;
    }
    co_return co_await send_session_update(connection, *id, std::move(update));
}

}  // namespace vantrel::builtin_agent
