/*
 * Checks the request id, then searches the project's stored runs in order from inside the stream
 * store's callback.
 */
#include "agent/agent_run_lookup.h"

#include "agent/agent_stream_registry.h"
#include "base/json_fields.h"

namespace vantrel::agent {

Result<std::optional<Json>> find_agent_run(std::string_view project_id, std::string_view request_id) {
    if (request_id.empty() || request_id.size() > 128) return Error("无效 requestId");
    return with_agent_stream(project_id, [&](AgentStreamStore& store) -> Result<std::optional<Json>> {
        for (const Json& run : store.state.runs) {
            if (string_member_equals(run, "requestId", request_id)) return std::optional<Json>(run);
        }
        // An unknown id is a success holding nothing, so callers must check both the result and
        // the optional.
        return std::optional<Json>();
    });
}

}  // namespace vantrel::agent
