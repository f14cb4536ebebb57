#include "desktop/native_operation_groups.h"

namespace vantrel::desktop {

std::vector<NativeOperation> cloud_operations() {
    return operations_not_built({"cloudAccount", "cloudAuthorize", "configureCloud", "cloudLogin", "cloudLoginPoll",
                                 "cloudDisconnect", "cloudAgentModels", "listModels"});
}

}  // namespace vantrel::desktop
