#include "desktop/native_operation_groups.h"

namespace vantrel::desktop {

std::vector<NativeOperation> stock_operations() {
    return operations_not_built({"stockProviders", "configureStockProvider"});
}

}  // namespace vantrel::desktop
