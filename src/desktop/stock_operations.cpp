#include "desktop/native_operation_groups.h"
#include "online/configure_stock_provider.h"
#include "online/stock_provider_list.h"

namespace vantrel::desktop {
namespace {

// Both may wait on the Secret Service: off the runtime's threads.
Task<Result<Json>> stock_providers_operation(const NativeCall&) {
    co_return co_await run_blocking([] { return online::list_stock_providers(); });
}

// The whole arguments object: the body reads provider, apiKey and
// accessToken itself, a present null included.
Task<Result<Json>> configure_stock_provider_operation(const NativeCall& call) {
    co_return co_await run_blocking([&call] { return online::configureStockProvider(call.args); });
}

}  // namespace

std::vector<NativeOperation> stock_operations() {
    return {{"stockProviders", stock_providers_operation},
            {"configureStockProvider", configure_stock_provider_operation}};
}

}  // namespace vantrel::desktop
