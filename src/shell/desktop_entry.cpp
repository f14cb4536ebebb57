/*
 * Brings the program up in a fixed order: runtime threads, configuration, the link to former web
 * data, GTK, then the application's event loop, which does not return. A step that fails ends the
 * process through stop(), so each later step can count on the earlier ones. The identifier read
 * from the configuration names the storage for both the link and the web view.
 */
#include "shell/desktop_entry.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include <gtk/gtk.h>

#include "base/env.h"
#include "base/files.h"
#include "base/runtime.h"
#include "cli/process_end.h"
#include "desktop/desktop_setup.h"
#include "desktop/invoke.h"
#include "desktop/window_events.h"
#include "media/media_scheme.h"
#include "shell/desktop_application.h"
#include "shell/web_data_folders.h"

namespace vantrel::shell {
namespace {

constexpr std::size_t kConfigurationStack = 8 * 1024 * 1024;

[[noreturn]] void stop(const std::string& message, int status) {
    (void)write_all(STDERR_FILENO, message + "\n");
    cli::exit_process(status);
}

// Empty until the thread stores its result, which keeps "nothing stored" apart from "build
// failed".
struct ConfigurationBuild {
    std::optional<Result<app_config::ApplicationContext>> context;
};

// The configuration is built on a thread of its own with a large stack, and
// joined before anything else runs.
app_config::ApplicationContext build_configuration() {
    ConfigurationBuild build;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kConfigurationStack);
    pthread_t thread;
    // The thread writes into `build` on this function's stack, so the join below has to come
    // before any return.
    const int failed = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            static_cast<ConfigurationBuild*>(data)->context = app_config::build_application_context();
            return nullptr;
        },
        &build);
    pthread_attr_destroy(&attributes);
    // pthread_create returns the error number instead of setting errno, and after a failure there
    // is no thread to join.
    if (failed != 0) stop(std::string("unable to create thread with 8MiB stack: ") + std::strerror(failed), 101);
    pthread_join(thread, nullptr);
    if (!build.context || !build.context->ok())
        stop("building the generated application configuration failed during creation" +
                 (build.context ? ": " + build.context->error().full_text() : std::string()),
             101);
    return std::move(*build.context).value();
}

// With DISPLAY at ":0" the text is "cannot open display :0"; an empty value reads as not set.
std::string display_failure() {
    const std::optional<std::string> display = env_var("DISPLAY");
    if (display && !display->empty()) return "cannot open display " + *display;
    return "cannot open display: DISPLAY is not set";
}

}  // namespace

void run_desktop() {
    // The runtime's threads start before GTK's.
    runtime_context();
    app_config::ApplicationContext app = build_configuration();
    const std::string identifier = app.config.identifier;
    if (Result<void> linked = link_former_web_data(identifier); !linked.ok())
        stop(linked.error().full_text(), 101);
    if (!gtk_init_check(nullptr, nullptr)) stop("vantrel desktop failed: " + display_failure(), 1);

    // Copied out because the next statement moves `app` away before updater() is called.
    const app_config::UpdaterSettings updater = app.config.updater;
    DesktopApplication(std::move(app), web_data_folders(identifier))
        .updater(updater)
        .invoke_handler(desktop::handle_invoke)
        .media_scheme(media::answer_media_scheme_request)
        .setup(desktop::run_desktop_setup)
        .window_events(desktop::handle_window_event)
        .run();
}

}  // namespace vantrel::shell
