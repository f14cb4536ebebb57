/*
 * Translates GTK's drag signals on the web view into page events. Motion claims a drag from
 * another program and asks for its paths, the data handler reports "enter" or "drop" when they
 * arrive, and a leave waits for an idle turn in case a drop follows. The four handlers share one
 * DropRelay, which follows a single drag at a time. For a claimed drag they return TRUE or stop
 * the emission, which keeps the view's own handlers out.
 */
#include "shell/file_drops.h"

#include <string>
#include <vector>

#include "base/json.h"
#include "shell/main_window.h"

namespace vantrel::shell {
namespace {

constexpr const char* kDropEvent = "vantrel-file-drop";
constexpr const char* kUriList = "text/uri-list";

// The drag from another program now over the view, if any.
struct DropRelay {
    MainWindow* window;
    GdkDragContext* drag = nullptr;      // not owned: only compared
    GdkDragContext* finished = nullptr;  // dropped; late data of it is swallowed
    bool announced = false;          // "enter" went to the page
    bool dropping = false;
    guint pending_leave = 0;
};

// Atoms are interned, so foreign_file_drag can compare them as pointers.
GdkAtom uri_list_atom() { return gdk_atom_intern_static_string(kUriList); }

// Files from another program: no widget of ours started the drag, and it
// offers a URI list.
bool foreign_file_drag(GdkDragContext* context) {
    // GTK knows a source widget only for drags begun in this process.
    if (gtk_drag_get_source_widget(context)) return false;
    for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next)
        if (GDK_POINTER_TO_ATOM(target->data) == uri_list_atom()) return true;
    return false;
}

void tell_page(DropRelay& relay, const char* phase, const std::vector<std::string>& paths) {
    relay.window->deliver_event(kDropEvent, to_compact_json(Json{{"phase", phase}, {"paths", paths}}));
}

std::vector<std::string> local_paths(GtkSelectionData* data) {
    std::vector<std::string> paths;
    gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr;
    for (gchar** uri = uris; uri && *uri; ++uri) {
        gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
        if (path) paths.emplace_back(path);
        g_free(path);
    }
    g_strfreev(uris);
    return paths;
}

// Leaves `finished` alone, since late data can still arrive for that drag.
void forget_drag(DropRelay& relay) {
    if (relay.pending_leave) g_source_remove(relay.pending_leave);
    relay.pending_leave = 0;
    relay.drag = nullptr;
    relay.announced = false;
    relay.dropping = false;
}

gboolean on_motion(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer data) {
    auto& relay = *static_cast<DropRelay*>(data);
    if (!foreign_file_drag(context)) return FALSE;  // the view's own drag
    if (relay.drag != context) {
        forget_drag(relay);
        relay.drag = context;
        // The answer comes later through on_data; until then `announced` stays false.
        gtk_drag_get_data(view, context, uri_list_atom(), time);  // the paths for "enter"
    } else if (relay.pending_leave) {
        // The pointer came back before the idle ran, so the page never hears of that leave.
        g_source_remove(relay.pending_leave);
        relay.pending_leave = 0;
    }
    // Each motion needs an answer, or the source takes the spot as refusing the drop.
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

// GTK sends a leave just before every drop as well: the page hears of it
// only when no drop follows in the same turn of the main loop.
void on_leave(GtkWidget* view, GdkDragContext* context, guint, gpointer data) {
    auto& relay = *static_cast<DropRelay*>(data);
    if (context != relay.drag) return;
    g_signal_stop_emission_by_name(view, "drag-leave");
    if (relay.pending_leave) return;
    relay.pending_leave = g_idle_add(
        [](gpointer data) -> gboolean {
            auto& relay = *static_cast<DropRelay*>(data);
            // This source is running and removes itself by its return value; with the id cleared,
            // forget_drag does not remove it too.
            relay.pending_leave = 0;
            // Read before forget_drag clears it. A drag whose paths never arrived had no "enter",
            // so it gets no "leave".
            const bool announced = relay.announced;
            forget_drag(relay);
            if (announced) tell_page(relay, "leave", {});
            return G_SOURCE_REMOVE;
        },
        &relay);
}

gboolean on_drop(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer data) {
    auto& relay = *static_cast<DropRelay*>(data);
    if (!foreign_file_drag(context)) return FALSE;
    if (relay.drag != context) {
        forget_drag(relay);
        relay.drag = context;
    }
    // Cancels the leave GTK sent just ahead of this drop.
    if (relay.pending_leave) g_source_remove(relay.pending_leave);
    relay.pending_leave = 0;
    relay.dropping = true;
    // Asks for the paths again; with `dropping` set, the next data to arrive counts as the drop,
    // even if it answers the earlier request from on_motion.
    gtk_drag_get_data(view, context, uri_list_atom(), time);
    return TRUE;
}

void on_data(GtkWidget* view, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time,
             gpointer user_data) {
    auto& relay = *static_cast<DropRelay*>(user_data);
    // The second of two answers lands here. The check against `drag` lets a new drag through if
    // its context has the same address as the finished one.
    if (context == relay.finished && context != relay.drag) {
        g_signal_stop_emission_by_name(view, "drag-data-received");
        return;
    }
    if (context != relay.drag) return;
    g_signal_stop_emission_by_name(view, "drag-data-received");
    const std::vector<std::string> paths = local_paths(data);
    if (relay.dropping) {
        // A quick drop can beat the first paths; the page then gets "enter" and "drop" in a row
        // with the same list.
        if (!relay.announced) tell_page(relay, "enter", paths);
        tell_page(relay, "drop", paths);
        // Success, without deletion: the source keeps its files.
        gtk_drag_finish(context, TRUE, FALSE, time);
        forget_drag(relay);
        relay.finished = context;
        return;
    }
    if (!relay.announced) {
        relay.announced = true;
        tell_page(relay, "enter", paths);
    }
}

}  // namespace

void relay_file_drops(MainWindow& window) {
    auto* relay = new DropRelay{&window};  // lives with the window, for the process
    GtkWidget* view = GTK_WIDGET(window.view());
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), relay);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), relay);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), relay);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), relay);
}

}  // namespace vantrel::shell
