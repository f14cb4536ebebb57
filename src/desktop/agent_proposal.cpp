/*
 * Builds the request for an agent turn from the arguments of a call. Both readers take the project
 * from the call's id and stop at the first required text that fails; they differ in where the
 * agent, history and request id come from.
 */
#include "desktop/agent_proposal.h"

#include "base/uuid.h"

namespace vantrel::desktop {

std::string with_reply_language(std::string_view prompt, bool chinese) {
    std::string text = "Interface reply language: ";
    text += chinese ? "Simplified Chinese" : "English";
    text += ". Use it for explanations unless the user requests another language. Preserve source captions, media "
            "text, names and user content in their original language.\n\n";
    text += prompt;
    return text;
}

Result<agent::ProposalRequest> read_agent_proposal(const NativeCall& call) {
    const bool chinese = interface_is_chinese(call);
    agent::ProposalRequest request;
    request.id = call.id;
    request.prompt = with_reply_language(TRY(required_text(call, "prompt")), chinese);
    request.agent = TRY(required_text(call, "agent"));
    // Not checked here: a missing or odd history does not fail the read.
    request.history = member_as_received(call, "history");
    request.request_id = TRY(required_text(call, "requestId"));
    // A null context leaves the field at its default instead of storing a JSON null.
    if (Json context = member_as_received(call, "graphicContext"); !context.is_null())
        request.graphic_context = std::move(context);
    if (const std::string* skill = json_string_member(call.args, "skillId")) request.skill_id = *skill;
    return request;
}

Result<agent::ProposalRequest> read_builtin_proposal(const NativeCall& call) {
    agent::ProposalRequest request;
    request.id = call.id;
    request.prompt = TRY(required_text(call, "prompt"));
    request.agent = "builtin";
    request.history = Json::array();
    // The caller supplies no id for this kind of turn, so each one gets its own.
    request.request_id = new_uuid_v4();
    return request;
}

}  // namespace vantrel::desktop
