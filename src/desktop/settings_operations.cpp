#include "desktop/native_operation_groups.h"

namespace vantrel::desktop {

std::vector<NativeOperation> settings_operations() {
    return operations_not_built(
        {"reveal", "revealAsset", "saveSettings", "analyticsPreference", "setAnalyticsPreference"});
}

}  // namespace vantrel::desktop
