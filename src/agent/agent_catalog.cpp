/*
 * Lists the agent kinds for display by resolving how each would be launched, without starting a
 * process; a kind is available exactly when that succeeds.
 */
#include "agent/agent_catalog.h"

#include "agent/agent_kind.h"
#include "agent/agent_launch.h"
#include "base/files.h"

namespace vantrel::agent {
namespace {

AgentDescriptor describe_agent(const AgentKind& kind) {
    AgentDescriptor descriptor{.id = std::string(kind.id)};
    // Resolved anew on each call, so a changed setting shows in the next listing. Of the launch,
    // only its success and, for external kinds, the program path are used.
    Result<AgentLaunch> launch = resolve_agent_launch(kind.id);
    descriptor.available = launch.ok();
    if (is_builtin_agent_id(kind.id))
        descriptor.detail = launch.ok() ? "内置 Ziz · 使用 Vantrel 账户额度" : launch.error().message();
    else
        descriptor.detail = launch.ok() ? "ACP · " + path_display(launch->program) : std::string(kind.unavailable_hint);
    return descriptor;
}

}  // namespace

Json agent_descriptor_json(const AgentDescriptor& descriptor) {
    Json object = Json::object();
    object["id"] = descriptor.id;
    object["available"] = descriptor.available;
    object["detail"] = descriptor.detail;
    return object;
}

Json agents() {
    Json list = Json::array();
    for (const AgentKind& kind : agent_kinds()) list.push_back(agent_descriptor_json(describe_agent(kind)));
    return list;
}

}  // namespace vantrel::agent
