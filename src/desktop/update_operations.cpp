#include "desktop/native_operation_groups.h"

namespace vantrel::desktop {

std::vector<NativeOperation> update_operations() {
    return operations_not_built(
        {"updateStatus", "checkUpdate", "downloadUpdate", "cancelUpdateDownload", "installUpdate"});
}

}  // namespace vantrel::desktop
