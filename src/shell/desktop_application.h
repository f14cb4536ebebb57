#pragma once
// The desktop application on GTK: what the program's main registers, in the
// order it registers it, and the run of the application's event loop.

#include <functional>
#include <memory>

#include "app_config/application_context.h"
#include "base/result.h"
#include "desktop/desktop_handle.h"
#include "desktop/window_events.h"
#include "shell/gtk_desktop_handle.h"
#include "shell/main_window.h"
#include "shell/uri_schemes.h"

namespace vantrel::shell {

using SetupHook = std::function<Result<void>(std::shared_ptr<desktop::DesktopHandle>)>;
using WindowEventListener = std::function<void(const desktop::WindowEvent&)>;
// Test programs look at the window once its first page is on its way.
using WindowShown = std::function<void(MainWindow&, std::shared_ptr<GtkDesktopHandle>)>;

class DesktopApplication {
public:
    // `app` and `folders` as the desktop entry prepared them.
    DesktopApplication(app_config::ApplicationContext app, WebDataFolders folders);

    // The update flow reads the updater's settings from the configuration
    // itself (desktop/self_updater.h); kept here so that the registration
    // reads in its order.
    DesktopApplication& updater(const app_config::UpdaterSettings& settings);
    DesktopApplication& invoke_handler(InvokeHandler handler);
    DesktopApplication& media_scheme(MediaSchemeHandler handler);
    DesktopApplication& setup(SetupHook hook);
    DesktopApplication& window_events(WindowEventListener listener);
    DesktopApplication& on_window_shown(WindowShown observer);

    // Builds the application and runs its event loop; the process ends in
    // the window-event listener, or with the loop's status. A setup failure
    // is shown in a message dialog and ends the process with status 1.
    [[noreturn]] void run();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vantrel::shell
