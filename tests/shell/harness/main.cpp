// The GTK shell with a test page in place of the front end: the real window,
// schemes, bridge and desktop core, under VANTREL_HOME and the display the
// test runs in. Standard input carries one JSON request per line:
//   {"eval": body}                          an async function body run in the page
//   {"emit": {"event": name, "count": n}}   n events {"n": i} from a runtime thread
//   {"send": {"channel": n, "message": v}}  a message on a channel the page passed
//   {"reload": true}                        reloads the page
//   {"resize": [width, height]}             asks for a window size
//   {"size": true}                          the window's size now
//   {"close": true}                         closes the window as its user would
//   {"menu": true}                          the installed menu bar, the shortcuts and the
//                                           titles the window's menu bar shows
//   {"action": name}                        activates the application's action "app." + name
//   {"origin": true}                        the web view's top left corner on the screen
//   {"toplevels": true}                     the visible windows: type, title, X id, modal,
//                                           transient for "main", the text of the entry that
//                                           has the focus, a message dialog's text
// Standard output gets {"id": n, "ok": value} or {"id": n, "error": text} per
// request (n counts requests from 1), {"loaded": uri} whenever a page has
// loaded, and {"channel": n} when the page hands the command
// "harness_keep_channel" a channel (n: the shell-wide number to send to).
// Test builds write the page's console messages to standard error. End of input
// closes the window.

#include <unistd.h>

#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "base/files.h"
#include "base/frontend_events.h"
#include "base/json_fields.h"
#include "base/runtime.h"
#include "cli/register_services.h"
#include "desktop/command_arguments.h"
#include "desktop/desktop_setup.h"
#include "desktop/window_events.h"
#include "media/media_scheme.h"
#include "shell/desktop_application.h"
#include "shell/web_data_folders.h"

namespace vantrel::testing {

app_config::AssetTable shell_test_page();

namespace {

std::mutex output_mutex;

void print_line(const Json& line) {
    const std::lock_guard lock(output_mutex);
    (void)write_all(STDOUT_FILENO, to_compact_json(line) + "\n");
}

void answer(std::uint64_t id, Result<Json> result) {
    if (result.ok()) print_line(Json{{"id", id}, {"ok", std::move(result).value()}});
    else print_line(Json{{"id", id}, {"error", result.error().message()}});
}

bool harness_commands(desktop::InvokeMessage message) {
    if (message.command != "harness_keep_channel") return desktop::handle_invoke(std::move(message));
    auto channel = desktop::command_channel(message.args, message.command, "channel");
    if (!channel.ok()) {
        message.reply->reject(channel.error().message());
        return true;
    }
    print_line(Json{{"channel", *channel}});
    message.reply->resolve(Json(*channel));
    return true;
}

struct Harness {
    shell::MainWindow* window = nullptr;
    std::shared_ptr<shell::GtkDesktopHandle> handle;
    std::uint64_t next_id = 0;
};

void evaluate(Harness& harness, std::uint64_t id, const std::string& body) {
    auto* slot = new std::uint64_t(id);
    webkit_web_view_call_async_javascript_function(
        harness.window->view(), body.c_str(), gssize(body.size()), nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<std::uint64_t> id(static_cast<std::uint64_t*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result,
                                                                                    &error);
            if (!value) {
                answer(*id, Error(error ? error->message : "no result"));
                if (error) g_error_free(error);
                return;
            }
            Json json;
            if (!jsc_value_is_undefined(value)) {
                char* text = jsc_value_to_json(value, 0);
                json = text ? parse_json(text).value_or(Json()) : Json();
                g_free(text);
            }
            g_object_unref(value);
            answer(*id, std::move(json));
        },
        slot);
}

void emit_from_runtime(std::uint64_t id, std::string event, std::uint64_t count) {
    asio::post(runtime_context(), [id, event = std::move(event), count] {
        for (std::uint64_t n = 0; n < count; ++n) emit_frontend_event(event, Json{{"n", n}});
        answer(id, Json(count));
    });
}

Json window_size(GtkWindow* window) {
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    return Json::array({width, height});
}

std::string string_attribute(GMenuModel* menu, int item, const char* attribute) {
    gchar* value = nullptr;
    if (!g_menu_model_get_item_attribute(menu, item, attribute, "s", &value)) return "";
    std::string text(value);
    g_free(value);
    return text;
}

// [{title, sections: [[{label, action}]]}]
Json menu_bar_json(GMenuModel* bar) {
    Json submenus = Json::array();
    for (int i = 0; bar && i < g_menu_model_get_n_items(bar); ++i) {
        Json sections = Json::array();
        GMenuModel* submenu = g_menu_model_get_item_link(bar, i, G_MENU_LINK_SUBMENU);
        for (int j = 0; submenu && j < g_menu_model_get_n_items(submenu); ++j) {
            GMenuModel* section = g_menu_model_get_item_link(submenu, j, G_MENU_LINK_SECTION);
            Json items = Json::array();
            for (int k = 0; section && k < g_menu_model_get_n_items(section); ++k)
                items.push_back({{"label", string_attribute(section, k, G_MENU_ATTRIBUTE_LABEL)},
                                 {"action", string_attribute(section, k, G_MENU_ATTRIBUTE_ACTION)}});
            if (section) g_object_unref(section);
            sections.push_back(std::move(items));
        }
        if (submenu) g_object_unref(submenu);
        submenus.push_back({{"title", string_attribute(bar, i, G_MENU_ATTRIBUTE_LABEL)}, {"sections", sections}});
    }
    return submenus;
}

// The first widget of type `type` at or below `widget`, internal children
// (the application window's menu bar) included.
GtkWidget* find_widget(GtkWidget* widget, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    struct Search {
        GType type;
        GtkWidget* found = nullptr;
    } search{type};
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
            auto& search = *static_cast<Search*>(data);
            if (!search.found) search.found = find_widget(child, search.type);
        },
        &search);
    return search.found;
}

// The titles the window's menu bar shows, as a person reads them.
Json shown_menu_titles(GtkWindow* window) {
    Json titles = Json::array();
    GtkWidget* bar = find_widget(GTK_WIDGET(window), GTK_TYPE_MENU_BAR);
    if (!bar) return titles;
    GList* items = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* item = items; item; item = item->next) {
        GtkWidget* label = find_widget(GTK_WIDGET(item->data), GTK_TYPE_LABEL);
        titles.push_back(label ? gtk_label_get_text(GTK_LABEL(label)) : "");
    }
    g_list_free(items);
    return titles;
}

Json menu_json(GtkApplication* application) {
    Json shortcuts = Json::object();
    gchar** actions = gtk_application_list_action_descriptions(application);
    for (gchar** action = actions; action && *action; ++action) {
        gchar** keys = gtk_application_get_accels_for_action(application, *action);
        Json list = Json::array();
        for (gchar** key = keys; key && *key; ++key) list.push_back(*key);
        g_strfreev(keys);
        if (!list.empty()) shortcuts[*action] = list;
    }
    g_strfreev(actions);
    return {{"bar", menu_bar_json(gtk_application_get_menubar(application))}, {"shortcuts", shortcuts}};
}

Json toplevels_json(GtkWindow* main) {
    Json windows = Json::array();
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
        if (!gtk_widget_get_visible(GTK_WIDGET(window)) || !gdk || !GDK_IS_X11_WINDOW(gdk)) continue;
        if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) continue;
        const char* title = gtk_window_get_title(window);
        Json entry{{"type", G_OBJECT_TYPE_NAME(window)},
                   {"title", title ? title : ""},
                   {"xid", std::uint64_t(gdk_x11_window_get_xid(gdk))},
                   {"modal", gtk_window_get_modal(window) != FALSE},
                   {"transientForMain", window != main && gtk_window_get_transient_for(window) == main}};
        GtkWidget* focus = gtk_window_get_focus(window);
        if (focus && GTK_IS_ENTRY(focus)) entry["entryText"] = gtk_entry_get_text(GTK_ENTRY(focus));
        if (GTK_IS_MESSAGE_DIALOG(window)) {
            gchar* text = nullptr;
            g_object_get(window, "text", &text, nullptr);
            entry["text"] = text ? text : "";
            g_free(text);
        }
        windows.push_back(std::move(entry));
    }
    g_list_free(toplevels);
    return windows;
}

void handle_request(Harness& harness, const std::string& line) {
    const std::uint64_t id = ++harness.next_id;
    auto parsed = parse_json(line);
    if (!parsed.ok() || !parsed->is_object()) return answer(id, Error("harness: a request is one JSON object"));
    const Json& request = *parsed;
    GtkWindow* window = harness.window->window();
    if (const std::string* body = json_string_member(request, "eval")) {
        evaluate(harness, id, *body);
    } else if (const Json* emit = json_member(request, "emit")) {
        emit_from_runtime(id, emit->value("event", ""), emit->value("count", std::uint64_t{0}));
    } else if (const Json* send = json_member(request, "send")) {
        const std::string message = to_compact_json(send->value("message", Json()));
        answer(id, Json(harness.handle->send_to_channel("main", send->value("channel", std::uint64_t{0}), message)));
    } else if (json_member(request, "reload")) {
        webkit_web_view_reload(harness.window->view());
        answer(id, Json());
    } else if (const Json* size = json_member(request, "resize")) {
        gtk_window_resize(window, size->at(0).get<int>(), size->at(1).get<int>());
        answer(id, Json());
    } else if (json_member(request, "size")) {
        answer(id, window_size(window));
    } else if (json_member(request, "close")) {
        gtk_window_close(window);
    } else if (json_member(request, "menu")) {
        Json menu = menu_json(gtk_window_get_application(window));
        menu["shown"] = shown_menu_titles(window);
        answer(id, menu);
    } else if (const std::string* action = json_string_member(request, "action")) {
        GActionGroup* actions = G_ACTION_GROUP(gtk_window_get_application(window));
        if (!g_action_group_has_action(actions, action->c_str())) return answer(id, Error("no action " + *action));
        g_action_group_activate_action(actions, action->c_str(), nullptr);
        answer(id, Json());
    } else if (json_member(request, "origin")) {
        GtkWidget* view = GTK_WIDGET(harness.window->view());
        int x = 0, y = 0, inside_x = 0, inside_y = 0;
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window)), &x, &y);
        gtk_widget_translate_coordinates(view, GTK_WIDGET(window), 0, 0, &inside_x, &inside_y);
        answer(id, Json::array({x + inside_x, y + inside_y}));
    } else if (json_member(request, "toplevels")) {
        answer(id, toplevels_json(window));
    } else {
        answer(id, Error("harness: unknown request"));
    }
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
    auto& harness = *static_cast<Harness*>(data);
    gchar* text = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_NORMAL && text) {
        std::string line(text, length);
        g_free(text);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) handle_request(harness, line);
        return G_SOURCE_CONTINUE;
    }
    g_free(text);
    if (status == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
    gtk_window_close(harness.window->window());  // end of input
    return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) print_line(Json{{"loaded", webkit_web_view_get_uri(view)}});
}

void watch_input(Harness& harness) {
    GIOChannel* input = g_io_channel_unix_new(STDIN_FILENO);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, &harness);
    g_io_channel_unref(input);
}

[[noreturn]] void run() {
    cli::register_services();
    auto context = app_config::build_application_context(shell_test_page());
    if (!context.ok()) {
        std::cerr << "harness: " << context.error().full_text() << "\n";
        std::exit(2);
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        std::cerr << "harness: no display\n";
        std::exit(2);
    }
    static Harness harness;
    const std::string identifier = context->config.identifier;
    shell::DesktopApplication(std::move(context).value(), shell::web_data_folders(identifier))
        .invoke_handler(harness_commands)
        .media_scheme(media::answer_media_scheme_request)
        .setup(desktop::run_desktop_setup)
        .window_events(desktop::handle_window_event)
        .on_window_shown([](shell::MainWindow& window, std::shared_ptr<shell::GtkDesktopHandle> handle) {
            harness.window = &window;
            harness.handle = std::move(handle);
            g_signal_connect(window.view(), "load-changed", G_CALLBACK(on_load_changed), nullptr);
            watch_input(harness);
        })
        .run();
}

}  // namespace
}  // namespace vantrel::testing

int main() { vantrel::testing::run(); }
