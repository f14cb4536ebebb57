/*
 * Answers the window's requests to reveal files, save settings and read or change the analytics
 * preference. Each body checks what it must, does its file work on the blocking pool and shapes
 * the answer.
 */
#include "desktop/analytics_switch.h"
#include "desktop/file_reveal.h"
#include "desktop/native_operation_groups.h"
#include "desktop/settings_save.h"

namespace vantrel::desktop {
namespace {

Task<Result<Json>> reveal_operation(const NativeCall& call) {
    const std::string path = CO_TRY(required_text(call, "path"));
    auto revealed = co_await run_blocking([&] { return reveal_finished_export(path); });
    CO_TRY(std::move(revealed));
    // Success carries no data, so the window receives null; failures have already returned.
    co_return Json();
}

Task<Result<Json>> reveal_asset_operation(const NativeCall& call) {
    // Lookup and reveal share one blocking step, and an asset that is not found ends it before the
    // file manager is involved.
    auto revealed = co_await run_blocking([&]() -> Result<void> {
        const std::string path = TRY(find_asset_path(call.id, call.asset_id));
        return reveal_in_file_manager(path);
    });
    CO_TRY(std::move(revealed));
    co_return Json();
}

Task<Result<Json>> save_settings_operation(const NativeCall& call) {
    // Absent settings are passed on as a null pointer, which save_settings accepts.
    co_return co_await run_blocking([&] { return save_settings(json_member(call.args, "settings")); });
}

Task<Result<Json>> analytics_preference_operation(const NativeCall&) {
    const bool enabled = co_await run_blocking([] { return read_analytics_preference(); });
    co_return Json{{"enabled", enabled}};
}

Task<Result<Json>> set_analytics_preference_operation(const NativeCall& call) {
    const Json* enabled = json_member(call.args, "enabled");
    // Only a real boolean is taken: a missing value, null, 1 or "true" fails before anything is
    // stored.
    if (!enabled || !enabled->is_boolean()) co_return Error("统计设置无效");
    const bool value = enabled->get<bool>();
    auto stored = co_await run_blocking([&] { return store_analytics_preference(value); });
    CO_TRY(std::move(stored));
    co_return Json{{"enabled", value}};
}

}  // namespace

std::vector<NativeOperation> settings_operations() {
    return {{"reveal", reveal_operation},
            {"revealAsset", reveal_asset_operation},
            {"saveSettings", save_settings_operation},
            {"analyticsPreference", analytics_preference_operation},
            {"setAnalyticsPreference", set_analytics_preference_operation}};
}

}  // namespace vantrel::desktop
