/*
 * Checks the requested language and reinstalls the menu in it. Without an application handle the
 * call still succeeds, but no menu is installed.
 */
#include "desktop/app_handle.h"
#include "desktop/native_operation_groups.h"

namespace vantrel::desktop {
namespace {

Task<Result<Json>> set_interface_language_operation(const NativeCall& call) {
    const std::string language = CO_TRY(required_text(call, "language"));
    // build_menu_model would turn an unknown language into English, so it is refused here.
    if (language != "en" && language != "zh") co_return Error("Invalid interface language");
    if (const auto application = app_handle()) CO_TRY(install_menu(*application, language));
    co_return Json();
}

}  // namespace

std::vector<NativeOperation> menu_operations() { return {{"setInterfaceLanguage", set_interface_language_operation}}; }

}  // namespace vantrel::desktop
