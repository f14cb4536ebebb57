/*
 * Keeps one handle for the process and connects the front-end event sink to it, so an event
 * emitted elsewhere ends in the handle's `emit_event`.
 */
#include "desktop/app_handle.h"

#include "base/desktop_application.h"
#include "base/frontend_events.h"
#include "base/process_hook.h"

namespace vantrel::desktop {
namespace {
constinit ProcessHook<std::shared_ptr<DesktopHandle>> kept_handle;
}  // namespace

bool set_app_handle(std::shared_ptr<DesktopHandle> handle) {
    if (!handle || !kept_handle.set_if_unset(handle)) return false;
    set_desktop_application_started(true);
    // The sink captures its own shared reference, so the handle lives as long as the sink does.
    set_frontend_event_sink([handle](std::string_view name, std::string_view payload) {
        handle->emit_event(name, payload);
    });
    return true;
}

std::shared_ptr<DesktopHandle> app_handle() {
    const auto kept = kept_handle.get();
    return kept ? *kept : nullptr;
}

}  // namespace vantrel::desktop
