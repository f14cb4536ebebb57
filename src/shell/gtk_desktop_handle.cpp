/*
 * Carries the desktop core's calls over to the main window. Each call that needs the window loads
 * the pointer once and works with that value, and window work goes through the main thread's
 * queue, so events and channel messages keep the order in which they were queued. Before attach()
 * events are dropped, channel sends and window lookups answer false, and a menu counts as
 * installed.
 */
#include "shell/gtk_desktop_handle.h"

#include "desktop/program_restart.h"
#include "shell/application_menu.h"
#include "shell/main_thread.h"

namespace vantrel::shell {

void GtkDesktopHandle::attach(MainWindow& window) { window_.store(&window); }

void GtkDesktopHandle::emit_event(std::string_view name, std::string_view payload) {
    MainWindow* window = window_.load();
    if (!window) return;
    // The views may be gone when the queue runs, so both texts are copied. The bare window pointer
    // holds because MainWindow::create never frees the window.
    run_on_main_thread([window, name = std::string(name), payload = std::string(payload)] {
        window->deliver_event(name, payload);
    });
}

bool GtkDesktopHandle::send_to_channel(std::string_view window_label, std::uint64_t channel,
                                       std::string_view message) {
    MainWindow* window = window_.load();
    if (!window || window_label != window->label()) return false;
    const std::optional<PageCallback> callback = window->connections().channel(channel);
    if (!callback) return false;
    // True means queued, not received: deliver() checks the callback again and drops the message
    // if the page has changed meanwhile.
    run_on_main_thread([window, callback = *callback, message = std::string(message)] {
        window->deliver(callback, message);
    });
    return true;
}

Result<void> GtkDesktopHandle::install_menu(const desktop::MenuModel& menu) {
    MainWindow* window = window_.load();
    if (!window) return ok();
    // A call from a runtime task waits: the menu's error is its answer.
    return call_on_main_thread([window, menu]() -> Result<void> {
        // Checked inside the queued work, since the window can be destroyed while the call waits
        // its turn.
        if (!window->alive()) return ok();  // its GtkWindow is gone
        GtkApplication* application = gtk_window_get_application(window->window());
        if (!application) return ok();
        return install_application_menu(application, menu);
    });
}

Result<void> GtkDesktopHandle::restart(const std::filesystem::path& program) {
    return desktop::restart_program(program);
}

bool GtkDesktopHandle::window_exists(std::string_view label) const {
    MainWindow* window = window_.load();
    return window && window->alive() && label == window->label();
}

}  // namespace vantrel::shell
