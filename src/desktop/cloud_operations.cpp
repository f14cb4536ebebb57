#include "desktop/native_operation_groups.h"
#include "online/cloud_config.h"
#include "online/cloud_login.h"
#include "online/hosted_agent_models.h"

namespace vantrel::desktop {
namespace {

Task<Result<Json>> cloud_account_operation(const NativeCall&) { co_return co_await online::cloudAccount(); }

Task<Result<Json>> cloud_authorize_operation(const NativeCall&) { co_return co_await online::refresh_cloud_login(); }

Task<Result<Json>> configure_cloud_operation(const NativeCall& call) {
    const std::string url = CO_TRY(required_text(call, "url"));
    co_return co_await run_blocking([&] { return online::configureCloud(url); });
}

Task<Result<Json>> cloud_login_operation(const NativeCall& call) {
    co_return co_await online::start_cloud_login(call.ui_locale);
}

Task<Result<Json>> cloud_login_poll_operation(const NativeCall&) { co_return co_await online::poll_cloud_login(); }

Task<Result<Json>> cloud_disconnect_operation(const NativeCall&) {
    co_return co_await online::disconnect_cloud_account();
}

Task<Result<Json>> cloud_agent_models_operation(const NativeCall&) { co_return co_await online::fetch_agent_models(); }

}  // namespace

std::vector<NativeOperation> cloud_operations() {
    std::vector<NativeOperation> operations{{"cloudAccount", cloud_account_operation},
                                            {"cloudAuthorize", cloud_authorize_operation},
                                            {"configureCloud", configure_cloud_operation},
                                            {"cloudLogin", cloud_login_operation},
                                            {"cloudLoginPoll", cloud_login_poll_operation},
                                            {"cloudDisconnect", cloud_disconnect_operation},
                                            {"cloudAgentModels", cloud_agent_models_operation}};
    for (NativeOperation& unbuilt : operations_not_built({"listModels"})) operations.push_back(unbuilt);
    return operations;
}

}  // namespace vantrel::desktop
