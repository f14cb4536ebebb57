/*
 * Walks an outgoing session/update from the outside in and refuses it at the first member that
 * does not fit. check_session_notification checks the envelope, check_update picks the checks by
 * the sessionUpdate value, and these go down into content blocks, tool call content and plan
 * entries. The error that misfit builds travels straight up through TRY, so the caller learns of
 * one misfit at a time. Nothing is changed or kept between calls.
 */
#include "builtin_agent/session_notification_form.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/json_fields.h"

namespace vantrel::builtin_agent {

namespace {

Error misfit(std::string_view what) {
    return Error("session/update does not fit the ACP session notification: " + std::string(what));
}

// An absent member and one of another type get the same error; an empty string passes, since only
// the type is looked at.
Result<void> require_text(const Json& object, std::string_view key) {
    if (!json_string_member(object, key)) return misfit("`" + std::string(key) + "` must be a string");
    return ok();
}

// An optional member that, when present and not null, is one of `allowed`.
Result<void> optional_choice(const Json& object, std::string_view key, std::initializer_list<std::string_view> allowed) {
    const Json* value = json_member(object, key);
    // Null counts as absent, so a caller that needs the member must also call require_text.
    if (!value || value->is_null()) return ok();
    if (value->is_string())
        for (std::string_view choice : allowed)
            if (value->get<std::string>() == choice) return ok();
    // A value that is no string, such as 3, ends here too and is reported as unknown.
    return misfit("unknown `" + std::string(key) + "`");
}

Result<void> optional_array(const Json& object, std::string_view key) {
    const Json* value = json_member(object, key);
    if (!value || value->is_null() || value->is_array()) return ok();
    return misfit("`" + std::string(key) + "` must be an array");
}

// Shared by message chunks and by tool call content of type "content", so a change here affects
// both.
Result<void> check_content_block(const Json& block) {
    if (!block.is_object()) return misfit("content must be an object");
    const std::string* type = json_string_member(block, "type");
    if (!type) return misfit("content without `type`");
    if (*type == "text") return require_text(block, "text");
    if (*type == "image" || *type == "audio") {
        TRY(require_text(block, "data"));
        return require_text(block, "mimeType");
    }
    if (*type == "resource_link") {
        TRY(require_text(block, "name"));
        return require_text(block, "uri");
    }
    if (*type == "resource") {
        const Json* resource = json_member(block, "resource");
        if (!resource || !resource->is_object()) return misfit("`resource` must be an object");
        TRY(require_text(*resource, "uri"));
        // Either form is enough, and {"uri": "a", "blob": ""} passes because an empty string is
        // still a string.
        if (!json_string_member(*resource, "text") && !json_string_member(*resource, "blob"))
            return misfit("a resource needs `text` or `blob`");
        return ok();
    }
    return misfit("unknown content type `" + *type + "`");
}

Result<void> check_tool_call_content(const Json& item) {
    const std::string* type = json_string_member(item, "type");
    if (!type) return misfit("tool call content without `type`");
    if (*type == "content") return check_content_block(member_or_null(item, "content"));
    if (*type == "diff") {
        TRY(require_text(item, "path"));
        return require_text(item, "newText");
    }
    if (*type == "terminal") return require_text(item, "terminalId");
    return misfit("unknown tool call content `" + *type + "`");
}

// Shared by tool_call and tool_call_update. Only toolCallId is required, so an update may carry
// just the id and a new status; the title of a tool_call is checked by the caller.
Result<void> check_tool_call_fields(const Json& update) {
    TRY(require_text(update, "toolCallId"));
    TRY(optional_choice(update, "kind",
                        {"read", "edit", "delete", "move", "search", "execute", "think", "fetch", "switch_mode", "other"}));
    TRY(optional_choice(update, "status", {"pending", "in_progress", "completed", "failed"}));
    TRY(optional_array(update, "content"));
    TRY(optional_array(update, "locations"));
    // optional_array has already refused anything but an array, null or an absent member, so this
    // condition only skips the last two.
    if (const Json* content = json_member(update, "content"); content && content->is_array())
        for (const Json& item : *content) TRY(check_tool_call_content(item));
    if (const Json* locations = json_member(update, "locations"); locations && locations->is_array())
        for (const Json& location : *locations) TRY(require_text(location, "path"));
    return ok();
}

Result<void> check_plan(const Json& update) {
    const Json* entries = json_member(update, "entries");
    if (!entries || !entries->is_array()) return misfit("`entries` must be an array");
    for (const Json& entry : *entries) {
        TRY(require_text(entry, "content"));
        // optional_choice lets a missing or null value pass, so require_text has to come with it
        // to make priority and status mandatory.
        TRY(require_text(entry, "priority"));
        TRY(require_text(entry, "status"));
        TRY(optional_choice(entry, "priority", {"high", "medium", "low"}));
        // "failed" is refused here although a tool call's status may have it.
        TRY(optional_choice(entry, "status", {"pending", "in_progress", "completed"}));
    }
    return ok();
}

Result<void> check_update(const Json& update) {
    if (!update.is_object()) return misfit("`update` must be an object");
    const std::string* kind = json_string_member(update, "sessionUpdate");
    if (!kind) return misfit("`sessionUpdate` must be a string");
    if (*kind == "user_message_chunk" || *kind == "agent_message_chunk" || *kind == "agent_thought_chunk")
        return check_content_block(member_or_null(update, "content"));
    if (*kind == "tool_call") {
        TRY(require_text(update, "title"));
        return check_tool_call_fields(update);
    }
    if (*kind == "tool_call_update") return check_tool_call_fields(update);
    if (*kind == "plan") return check_plan(update);
    if (*kind == "available_commands_update") {
        const Json* commands = json_member(update, "availableCommands");
        if (!commands || !commands->is_array()) return misfit("`availableCommands` must be an array");
        for (const Json& command : *commands) {
            TRY(require_text(command, "name"));
            TRY(require_text(command, "description"));
        }
        return ok();
    }
    if (*kind == "current_mode_update") return require_text(update, "currentModeId");
    if (*kind == "config_option_update") {
        // The elements of configOptions are not looked at, unlike those of availableCommands
        // above.
        const Json* options = json_member(update, "configOptions");
        if (!options || !options->is_array()) return misfit("`configOptions` must be an array");
        return ok();
    }
    // No further member is required, so {"sessionUpdate": "session_info_update"} alone fits.
    if (*kind == "session_info_update") return ok();
    return misfit("unknown sessionUpdate `" + *kind + "`");
}

}  // namespace

Result<void> check_session_notification(const Json& notification) {
    if (!notification.is_object()) return misfit("not an object");
    TRY(require_text(notification, "sessionId"));
    const Json* update = json_member(notification, "update");
    // Only absence is caught here; an update that is null or otherwise no object is refused by
    // check_update.
    if (!update) return misfit("missing `update`");
    return check_update(*update);
}

}  // namespace vantrel::builtin_agent
