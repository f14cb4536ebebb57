/*
 * Collects the application's handlers through chained setters, then runs the GTK main loop and
 * ends the process with its status. The first activation does the real work in a fixed order:
 * create the window, attach the handle to it, register the window services, run the setup hook,
 * show the start page, tell the observer. The handlers must therefore be set before run, which
 * does not return.
 */
#include "shell/desktop_application.h"

#include <unistd.h>

#include "base/env.h"
#include "base/files.h"
#include "cli/process_end.h"
#include "desktop/clipboard.h"
#include "desktop/file_dialogs.h"
#include "desktop/menu_events.h"
#include "desktop/opener.h"
#include "shell/application_menu.h"
#include "shell/gio_opener.h"
#include "shell/gtk_clipboard.h"
#include "shell/gtk_file_dialogs.h"
#include "shell/scripted_file_dialogs.h"

namespace vantrel::shell {

// Filled by the setters and read by the activate callback through a plain pointer. The application
// object holds it during run, so that pointer stays valid.
struct DesktopApplication::State {
    app_config::ApplicationContext app;
    WebDataFolders folders;
    InvokeHandler invoke;
    MediaSchemeHandler media_scheme;
    SetupHook setup;
    WindowEventListener window_events;
    WindowShown window_shown;
    bool activated = false;
};

namespace {

// Writes to standard error first, so the message is out before the dialog blocks. The dialog runs
// its own loop until it is dismissed, then the process ends with status 1.
[[noreturn]] void stop_after_failed_setup(const std::string& message) {
    (void)write_all(STDERR_FILENO, "vantrel desktop setup failed: " + message + "\n");
    // The message goes in as an argument of "%s", so a percent sign in it is not read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                               message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "vantrel");
    gtk_dialog_run(GTK_DIALOG(dialog));
    cli::exit_process(1);
}

std::shared_ptr<desktop::DialogService> file_dialogs(MainWindow& window) {
#ifdef VANTREL_TEST_HOOKS
    // Tests that drive the real window answer its dialogs from a file.
    if (const auto answers = env_var("VANTREL_TEST_DIALOG_ANSWERS"))
        return std::make_shared<ScriptedFileDialogs>(*answers);
#endif
    return std::make_shared<GtkFileDialogs>(window);
}

// What the core asks of the window system beyond the window itself.
void register_window_services(GtkApplication* application, MainWindow& window,
                              std::shared_ptr<GtkDesktopHandle> handle) {
    // The dialogs are tied to the window, so this can run only once the window exists.
    desktop::set_dialog_service(file_dialogs(window));
    desktop::set_clipboard(std::make_shared<GtkSystemClipboard>());
    desktop::set_opener(std::make_shared<GioOpener>());
    // The closure owns a share of the handle, and add_menu_actions keeps the closure for the
    // process, so menu events can always reach the handle.
    add_menu_actions(application, window,
                     [handle = std::move(handle)](std::string_view item) { desktop::handle_menu_event(*handle, item); });
}

}  // namespace

DesktopApplication::DesktopApplication(app_config::ApplicationContext app, WebDataFolders folders)
    : state_(std::make_shared<State>(State{.app = std::move(app), .folders = std::move(folders)})) {}

DesktopApplication& DesktopApplication::updater(const app_config::UpdaterSettings&) { return *this; }

DesktopApplication& DesktopApplication::invoke_handler(InvokeHandler handler) {
    state_->invoke = std::move(handler);
    return *this;
}

DesktopApplication& DesktopApplication::media_scheme(MediaSchemeHandler handler) {
    state_->media_scheme = std::move(handler);
    return *this;
}

DesktopApplication& DesktopApplication::setup(SetupHook hook) {
    state_->setup = std::move(hook);
    return *this;
}

DesktopApplication& DesktopApplication::window_events(WindowEventListener listener) {
    state_->window_events = std::move(listener);
    return *this;
}

DesktopApplication& DesktopApplication::on_window_shown(WindowShown observer) {
    state_->window_shown = std::move(observer);
    return *this;
}

// NON_UNIQUE makes each start an application of its own: a second launch opens its own window
// instead of activating the first process.
void DesktopApplication::run() {
    GtkApplication* application =
        gtk_application_new(state_->app.config.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
    // The plus sign turns the lambda into a plain function pointer, which the signal cast needs;
    // it captures nothing and gets the state as user data.
    auto activate = +[](GtkApplication* application, gpointer data) {
        State& state = *static_cast<State*>(data);
        if (state.activated) return;  // one window for the life of the process
        state.activated = true;
        auto handle = std::make_shared<GtkDesktopHandle>();
        // The configuration must list at least one window. Only the first is created here, and its
        // label identifies the later destroyed event.
        const std::string label = state.app.config.windows.front().label;
        MainWindow& window = MainWindow::create(
            application, {.app = &state.app,
                          .folders = state.folders,
                          .invoke = state.invoke,
                          .media_scheme = state.media_scheme,
                          .on_destroyed = [&state, label] {
                              // The listener is looked up when the window goes away and is called
                              // without a test, so it must have been set.
                              state.window_events({label, desktop::WindowEvent::Kind::destroyed});
                          }});
        // Attached before the services and the setup hook receive the handle, so that it already
        // leads to a window when they use it.
        handle->attach(window);
        register_window_services(application, window, handle);
        // A failed setup ends the process here, before the start page is shown.
        if (Result<void> ready = state.setup(handle); !ready.ok()) stop_after_failed_setup(ready.error().message());
        window.show_start_page();
        // The observer is optional, unlike the setup hook, which is called without a test.
        if (state.window_shown) state.window_shown(window, handle);
    };
    g_signal_connect(application, "activate", G_CALLBACK(activate), state_.get());
    // No arguments are passed on, so GTK does not interpret the program's command line.
    const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
    cli::exit_process(status);
}

}  // namespace vantrel::shell
