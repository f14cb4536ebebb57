#include "desktop/native_operation_groups.h"

namespace vantrel::desktop {

std::vector<NativeOperation> menu_operations() { return operations_not_built({"setInterfaceLanguage"}); }

}  // namespace vantrel::desktop
