/*
 * Collects menu labels by walking the menu groups a GTK window exports over D-Bus. Two X
 * properties, read with xprop, give the bus name and object path to ask. From group 0 on, a queue
 * holds the groups still to read: reading one appends its labels to the result and its links to
 * the queue, until no group is left.
 */
#include "tests/e2e/desktop/menu_bar_labels.h"

#include <deque>
#include <set>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "tests/support/spawned_program.h"

namespace vantrel::testing {
namespace {

// A text property of the window: xprop prints `NAME(UTF8_STRING) = "value"`.
std::string window_property(std::uint64_t xid, const std::string& name) {
    const Finished read = run_program({"-id", std::to_string(xid), name}, "/usr/bin/xprop");
    // The value lies between the first and the last quote: `NAME(UTF8_STRING) = ":1.42"` gives
    // :1.42. With no quotes, or a single one, the result is empty, which menu_bar_labels takes as
    // no exported menu.
    const std::size_t open = read.out.find('"');
    const std::size_t close = read.out.rfind('"');
    if (read.status != 0 || open == std::string::npos || close <= open) return {};
    return read.out.substr(open + 1, close - open - 1);
}

// Subscribes to one group of the exported menus: its menus' items, whose
// labels go to `labels` and whose links to further groups go to `groups`.
void read_group(GDBusConnection* bus, const std::string& name, const std::string& path, guint group,
                std::vector<std::string>& labels, std::deque<guint>& groups) {
    GVariantBuilder wanted;
    g_variant_builder_init(&wanted, G_VARIANT_TYPE("au"));
    g_variant_builder_add(&wanted, "u", group);
    GError* error = nullptr;
    // The call takes over the floating parameters, so they need no unref here; the reply is owned
    // and released at the end.
    GVariant* reply = g_dbus_connection_call_sync(bus, name.c_str(), path.c_str(), "org.gtk.Menus", "Start",
                                                  g_variant_new("(au)", &wanted), G_VARIANT_TYPE("(a(uuaa{sv}))"),
                                                  G_DBUS_CALL_FLAGS_NONE, 30'000, nullptr, &error);
    if (!reply) {
        ADD_FAILURE() << "reading the menus: " << error->message;
        g_error_free(error);
        return;
    }
    GVariantIter* menus = nullptr;
    g_variant_get(reply, "(a(uuaa{sv}))", &menus);
    guint menu_group = 0, menu = 0;
    GVariantIter* items = nullptr;
    while (g_variant_iter_next(menus, "(uuaa{sv})", &menu_group, &menu, &items)) {
        GVariant* item = nullptr;
        while ((item = g_variant_iter_next_value(items))) {
            // The "&s" format borrows the text from `item`, so it is copied into `labels` before
            // the item is released.
            const gchar* label = nullptr;
            if (g_variant_lookup(item, "label", "&s", &label)) labels.emplace_back(label);
            guint linked_group = 0, linked_menu = 0;
            // A link is a pair of group and menu number. The group is enough, because Start
            // answers with all menus of a group.
            for (const char* link : {":submenu", ":section"})
                if (g_variant_lookup(item, link, "(uu)", &linked_group, &linked_menu)) groups.push_back(linked_group);
            g_variant_unref(item);
        }
        g_variant_iter_free(items);
    }
    g_variant_iter_free(menus);
    g_variant_unref(reply);
}

}  // namespace

std::vector<std::string> menu_bar_labels(std::uint64_t xid) {
    const std::string name = window_property(xid, "_GTK_UNIQUE_BUS_NAME");
    const std::string path = window_property(xid, "_GTK_MENUBAR_OBJECT_PATH");
    std::vector<std::string> labels;
    if (name.empty() || path.empty()) return labels;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return labels;
    std::deque<guint> groups{0};
    std::set<guint> read;
    while (!groups.empty()) {
        const guint group = groups.front();
        groups.pop_front();
        // Several links may lead into one group: links (1,0) and (1,1) queue group 1 twice, and
        // the set lets it be read once. This also ends the walk when links form a circle.
        if (read.insert(group).second) read_group(bus, name, path, group, labels, groups);
    }
    g_object_unref(bus);
    return labels;
}

}  // namespace vantrel::testing
