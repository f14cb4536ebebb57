#include "desktop/native_operation_groups.h"

namespace vantrel::desktop {

std::vector<NativeOperation> system_operations() {
    return operations_not_built({"copy", "openProjectFolder", "openUrl"});
}

}  // namespace vantrel::desktop
