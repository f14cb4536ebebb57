/*
 * Maps the page's cloud account and model operations onto the online layer. Each handler takes
 * what it needs from the call, awaits the matching function and passes its result or error on;
 * `cloud_operations` pairs the handlers with the names they are called by.
 */
#include "base/json_fields.h"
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
    // Configuring is synchronous, so it runs on the blocking pool. The lambda may refer to `url`
    // because this coroutine, which owns it, is suspended until the work is done.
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

// The one hosted model, offered only while the catalogue says the service is
// on: anything but the boolean true (a text "true" too) offers none.
Task<Result<Json>> list_models_operation(const NativeCall&) {
    auto fetched = co_await online::fetch_agent_models();
    // A failed fetch leaves here as an error, so an empty list means the catalogue was read and is
    // not enabled. With `enabled` true and a model M the answer is [M].
    const Json catalogue = CO_TRY(std::move(fetched));
    Json models = Json::array();
    if (is_true_member(catalogue, "enabled")) models.push_back(member_or_null(catalogue, "model"));
    co_return models;
}

}  // namespace

// The strings are what callers use to select an operation, so renaming one breaks them even though
// this still compiles.
std::vector<NativeOperation> cloud_operations() {
    return {{"cloudAccount", cloud_account_operation},
            {"cloudAuthorize", cloud_authorize_operation},
            {"configureCloud", configure_cloud_operation},
            {"cloudLogin", cloud_login_operation},
            {"cloudLoginPoll", cloud_login_poll_operation},
            {"cloudDisconnect", cloud_disconnect_operation},
            {"cloudAgentModels", cloud_agent_models_operation},
            {"listModels", list_models_operation}};
}

}  // namespace vantrel::desktop
