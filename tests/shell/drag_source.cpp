/*
 * Plays another program's drag from inside the test process: a small GTK window offers the URIs
 * while xdotool moves the real pointer. Test and window share one thread, so drag_to runs the main
 * loop after each pointer step; otherwise GTK would neither notice the gesture nor hand over the
 * URIs through give_uris.
 */
#include "tests/shell/drag_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/shell/x_session.h"

namespace vantrel::testing {
namespace {

// The array borrows the strings' characters and ends in the null by which GTK finds its end.
void give_uris(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer self) {
    const auto& uris = *static_cast<const std::vector<std::string>*>(self);
    std::vector<gchar*> list;
    for (const std::string& uri : uris) list.push_back(const_cast<gchar*>(uri.c_str()));
    list.push_back(nullptr);
    gtk_selection_data_set_uris(data, list.data());
}

void move_pointer(int x, int y) {
    xdotool({"mousemove", std::to_string(x), std::to_string(y)});
    pump_main_loop(150);
}

}  // namespace

void pump_main_loop(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        // Drains what is ready without blocking, so the deadline is checked again even when no
        // event comes.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

DragSource::DragSource(std::vector<std::string> uris) : uris_(std::move(uris)) {
    EXPECT_TRUE(gtk_init_check(nullptr, nullptr));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window_), 160, 160);
    gtk_window_move(GTK_WINDOW(window_), 40, 40);
    GtkTargetEntry entry{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(window_, GDK_BUTTON1_MASK, &entry, 1, GDK_ACTION_COPY);
    // The handler keeps the address of uris_, so the object must stay where it is while the window
    // lives.
    g_signal_connect(window_, "drag-data-get", G_CALLBACK(give_uris), &uris_);
    gtk_widget_show_all(window_);
    pump_main_loop(800);
}

DragSource::~DragSource() {
    gtk_widget_destroy(window_);
    pump_main_loop(100);
}

std::pair<int, int> DragSource::centre() const {
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(window_), &x, &y);
    return {x + gtk_widget_get_allocated_width(window_) / 2, y + gtk_widget_get_allocated_height(window_) / 2};
}

void DragSource::drag_to(int x, int y, bool release) {
    const auto [from_x, from_y] = centre();
    move_pointer(from_x, from_y);
    xdotool({"mousedown", "1"});
    pump_main_loop(150);
    // Short steps first: 40 pixels each way pass GTK's usual drag threshold of 8, yet stay inside
    // the 160 pixel window.
    for (int step = 1; step <= 4; ++step) move_pointer(from_x + step * 10, from_y + step * 10);
    // Multiplying before dividing makes the last step exact: from 120 to 1000 the stops are 296,
    // 472, 648, 824 and 1000.
    for (int step = 1; step <= 5; ++step)
        move_pointer(from_x + (x - from_x) * step / 5, from_y + (y - from_y) * step / 5);
    move_pointer(x + 3, y + 3);
    if (!release) {
        move_pointer(from_x, from_y);  // back over the source: the drag leaves the window
    }
    xdotool({"mouseup", "1"});
    pump_main_loop(1500);
}

}  // namespace vantrel::testing
