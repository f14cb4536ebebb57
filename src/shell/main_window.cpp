/*
 * Builds the main window around its web view and carries messages into the page. create() makes
 * the object and build() assembles web context, script bridge, view and GTK window; loading waits
 * for show_start_page(), which leaves room to connect other parts first. Messages pass through
 * connections_, which is reset when a new document commits and closed when the window is
 * destroyed, so callbacks from an earlier page are dropped. The signal handlers hold a plain
 * pointer to this object, which is never deleted.
 */
#include "shell/main_window.h"

#include "base/env.h"
#include "base/uuid.h"
#include "shell/file_drops.h"
#include "shell/navigation_lock.h"
#include "shell/script_bridge.h"

namespace vantrel::shell {
namespace {

// The configuration must hold at least one window; front() on an empty list is undefined.
const app_config::WindowSettings& window_settings(const app_config::ApplicationContext& app) {
    return app.config.windows.front();
}

// The caller owns the returned reference and releases it once the view has its own.
WebKitSettings* view_settings() {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
#ifdef VANTREL_DEVELOPMENT_PAGE
    webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
#ifdef VANTREL_TEST_HOOKS
    // Test builds show the page's console (WebKit writes it to standard error).
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#endif
    return settings;
}

WebKitWebContext* web_context(const WebDataFolders& folders) {
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    return context;
}

void set_default_icon(const app_config::WindowIcon& icon) {
    // Four bytes a pixel: a 32 by 32 icon needs exactly 4096. Any other size would let GDK read
    // past the data or show it skewed, so the icon is left out.
    if (icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) return;
    // GDK does not copy the pixels, and GTK keeps the pixbuf as default icon after the unref
    // below. The icon's bytes must therefore stay in place and unchanged.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, int(icon.width),
                                                 int(icon.height), int(icon.width * 4), nullptr, nullptr);
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);
}

GdkRGBA rgba_of(const app_config::RgbaColor& color) {
    // Scales 0..255 to 0..1, so 255 becomes 1.0 and 51 becomes 0.2.
    return {color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0};
}

// The colour before and behind the page, also in the window itself.
void paint_background(GtkWindow* window, WebKitWebView* view, const app_config::RgbaColor& color) {
    const GdkRGBA rgba = rgba_of(color);
    webkit_web_view_set_background_color(view, &rgba);
    char* colour = gdk_rgba_to_string(&rgba);
    const std::string css = std::string("window { background-color: ") + colour + "; }";
    g_free(colour);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    // The provider is added to the window's own style context, so other windows keep their theme
    // background.
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    // The menu bar shows this colour through: on a dark one the theme's
    // dark variant keeps its labels readable.
    const double luminance = 0.2126 * rgba.red + 0.7152 * rgba.green + 0.0722 * rgba.blue;
    // The weights add up to 1, so a grey of 30 gives 30/255, about 0.12, and turns the dark
    // variant on, while pure green gives 0.7152 and does not. The setting holds for the whole
    // program.
    if (luminance < 0.5) g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
}

// Test builds let a WebDriver session drive the window when
// VANTREL_WEBKIT_AUTOMATION is "1": the view is made for automation and is
// the one web view the session gets.
bool automation_requested() {
#ifdef VANTREL_TEST_HOOKS
    return env_var("VANTREL_WEBKIT_AUTOMATION") == "1";
#else
    return false;
#endif
}

void hand_view_to_automation(WebKitWebContext* context, WebKitWebView* view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK can cast.
    auto on_session = +[](WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, "vantrel");
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        // Hands out the existing view instead of making one, so the session drives the window the
        // user sees.
        auto create = +[](WebKitAutomationSession*, gpointer view) { return static_cast<WebKitWebView*>(view); };
        g_signal_connect(session, "create-web-view", G_CALLBACK(create), view);
    };
    g_signal_connect(context, "automation-started", G_CALLBACK(on_session), view);
}

}  // namespace

MainWindow& MainWindow::create(GtkApplication* application, MainWindowOptions options) {
    auto* window = new MainWindow(std::move(options));  // lives for the process
    window->build(application);
    return *window;
}

// origins_ reads the configuration through options_, not through the moved-from parameter, so
// options_ has to be initialised first. The invoke key is new for each window.
MainWindow::MainWindow(MainWindowOptions options)
    : options_(std::move(options)), origins_(options_.app->config), invoke_key_(new_uuid_v4()) {}

const std::string& MainWindow::label() const { return window_settings(*options_.app).label; }

void MainWindow::build(GtkApplication* application) {
    const app_config::ApplicationContext& app = *options_.app;
    const app_config::WindowSettings& settings = window_settings(app);

    WebKitWebContext* context = web_context(options_.folders);
    // The schemes belong to the context and must be known before the view loads its first address.
    register_page_scheme(context, app);
    register_media_scheme(context, options_.media_scheme);
    refuse_downloads(context);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Installed before the view exists, so the bridge is in place for the first document. The
    // script carries the invoke key to the page.
    install_script_bridge(content, *this, bridge_user_script(invoke_key_, app.page_scripts));
    WebKitSettings* web_settings = view_settings();
    const bool automated = automation_requested();
    // The context, content manager and automation flag can be set only at construction, hence
    // g_object_new with properties.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                         "settings", web_settings, "is-controlled-by-automation", automated,
                                         nullptr));
    if (automated) hand_view_to_automation(context, view_);
    // The view now holds its own references to all three.
    g_object_unref(web_settings);
    g_object_unref(content);
    g_object_unref(context);
    lock_navigation(view_, origins_);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
    // Needs view_ to be set, since it connects to the view's drag signals.
    relay_file_drops(*this);

    set_default_icon(app.default_window_icon);
    window_ = GTK_WINDOW(gtk_application_window_new(application));
    gtk_window_set_title(window_, settings.title.c_str());
    gtk_window_set_default_size(window_, int(settings.width), int(settings.height));
    GdkGeometry limits{};
    limits.min_width = int(settings.min_width);
    limits.min_height = int(settings.min_height);
    // The flag names the fields GTK reads; the others in `limits` stay zero and unused.
    gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
    // The default size set above is still what the window returns to when unmaximized.
    if (settings.maximized) gtk_window_maximize(window_);
    paint_background(window_, view_, settings.background_color);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
}

void MainWindow::show_start_page() {
    webkit_web_view_load_uri(view_, origins_.start_page().c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
}

void MainWindow::deliver(const PageCallback& callback, const std::string& payload) {
    // After destruction view_ may no longer be used, and a callback from an earlier page could
    // match an unrelated one in the new document.
    if (!alive_ || !connections_.current(callback)) return;
    // The payload is pasted in as a JavaScript expression, so it has to be valid JSON: id 7 with
    // {"a":1} calls deliver(7, {"a":1}). The test in front makes the script do nothing in a page
    // without the bridge.
    const std::string script = "window.__VANTREL_SHELL__ && window.__VANTREL_SHELL__.deliver(" +
                               std::to_string(callback.id) + ", " + payload + ");";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void MainWindow::deliver_event(const std::string& event, const std::string& payload) {
    for (const PageCallback& listener : connections_.listeners(event)) deliver(listener, payload);
}

void MainWindow::toggle_maximize() {
    if (gtk_window_is_maximized(window_)) gtk_window_unmaximize(window_);
    else gtk_window_maximize(window_);
}

void MainWindow::start_dragging() {
    // GTK starts a move from the press that caused it, which on_button_press recorded earlier.
    // Other buttons do not move the window.
    if (last_press_.button != GDK_BUTTON_PRIMARY) return;
    gtk_window_begin_move_drag(window_, last_press_.button, int(last_press_.x_root), int(last_press_.y_root),
                               last_press_.time);
}

void MainWindow::on_destroy(GtkWidget*, gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    // Cleared before on_destroyed runs, so anything that callback tries to deliver is already
    // dropped.
    self.alive_ = false;
    self.connections_.close();
    if (self.options_.on_destroyed) self.options_.on_destroyed();
}

gboolean MainWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    // A double click also sends its own event type after the plain presses; that one is not
    // recorded.
    if (event->type == GDK_BUTTON_PRESS)
        self.last_press_ = {int(event->button), event->x_root, event->y_root, event->time};
    return FALSE;  // the page gets the press too
}

// Waits for the commit, not the start of the load, because until then the old document is still
// shown and can receive messages.
void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // A new document: the old one's listeners and channels are gone with it.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<MainWindow*>(data)->connections_.begin_page_load();
}

}  // namespace vantrel::shell
