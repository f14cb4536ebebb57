#include "desktop/native_operation_groups.h"

namespace vantrel::desktop {

std::vector<NativeOperation> agent_operations() {
    return operations_not_built({"agents", "agentConfigOptions", "setAgentConfigOption", "proposeWithAgent", "propose",
                                 "cancelAgent", "agentStatus", "agentSnapshot", "respondPermission"});
}

}  // namespace vantrel::desktop
