#pragma once
// The desktop core's handle on the window system, over the main window.
// Callable from any thread: the work itself runs on the main thread.

#include <atomic>

#include "desktop/desktop_handle.h"
#include "shell/main_window.h"

namespace vantrel::shell {

class GtkDesktopHandle : public desktop::DesktopHandle {
public:
    GtkDesktopHandle() = default;

    // The window the handle speaks for, once it exists.
    void attach(MainWindow& window);

    void emit_event(std::string_view name, std::string_view payload) override;
    bool send_to_channel(std::string_view window_label, std::uint64_t channel, std::string_view message) override;
    Result<void> install_menu(const desktop::MenuModel& menu) override;
    Result<void> restart(const std::filesystem::path& program) override;
    bool window_exists(std::string_view label) const override;

private:
    std::atomic<MainWindow*> window_{nullptr};
};

}  // namespace vantrel::shell
