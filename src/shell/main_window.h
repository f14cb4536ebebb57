#pragma once
// The window "main": a GTK window around the web view that shows the
// application's own pages, with the page's bridge to the shell.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_config/application_context.h"
#include "desktop/invoke.h"
#include "shell/page_connections.h"
#include "shell/page_origins.h"
#include "shell/uri_schemes.h"

namespace vantrel::shell {

// The program's own commands (native_call, agent_subscribe,
// agent_unsubscribe): whether the command was taken.
using InvokeHandler = std::function<bool(desktop::InvokeMessage)>;

// Where the web view keeps the page's storage and its caches.
struct WebDataFolders {
    std::filesystem::path data;
    std::filesystem::path cache;
};

struct MainWindowOptions {
    const app_config::ApplicationContext* app = nullptr;  // outlives the window
    WebDataFolders folders;
    InvokeHandler invoke;
    MediaSchemeHandler media_scheme;
    // Called on the main thread once the window is destroyed.
    std::function<void()> on_destroyed;
};

class MainWindow {
public:
    // Creates the window of `app`'s first window settings, hidden, with the
    // page not loaded yet. It lives until the process ends.
    static MainWindow& create(GtkApplication* application, MainWindowOptions options);

    void show_start_page();

    GtkWindow* window() const { return window_; }
    WebKitWebView* view() const { return view_; }
    PageConnections& connections() { return connections_; }
    const PageOrigins& origins() const { return origins_; }
    const std::string& label() const;
    bool alive() const { return alive_; }

    // Hands `payload` (JSON text) to a listener or channel of the page, when
    // it still belongs to the page shown. Main thread only.
    void deliver(const PageCallback& callback, const std::string& payload);
    // Delivers to every listener of `event` the page has now.
    void deliver_event(const std::string& event, const std::string& payload);

    // The window gestures the page asks for.
    void toggle_maximize();
    void start_dragging();

    // Answers a command of the page; main thread.
    void dispatch(std::string command, Json args, std::string invoke_key,
                  std::shared_ptr<desktop::InvokeReply> reply);

private:
    MainWindow(MainWindowOptions options);
    void build(GtkApplication* application);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

    MainWindowOptions options_;
    PageOrigins origins_;
    PageConnections connections_;
    std::string invoke_key_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::atomic<bool> alive_{true};
    // The last primary-button press on the view, which a window drag starts from.
    struct Press {
        int button = 0;
        double x_root = 0;
        double y_root = 0;
        std::uint32_t time = 0;
    } last_press_;
};

}  // namespace vantrel::shell
