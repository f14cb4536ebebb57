#include "desktop/agent_stream_commands.h"

namespace vantrel::desktop {

Task<Result<Json>> subscribe_agent_stream(AgentSubscribeRequest) {
    co_return Error("此版本暂不支持该命令：agent_subscribe");
}

Result<Json> unsubscribe_agent_stream(const std::string&, const std::string&) {
    return Error("此版本暂不支持该命令：agent_unsubscribe");
}

}  // namespace vantrel::desktop
