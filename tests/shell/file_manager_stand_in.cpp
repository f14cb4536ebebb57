/*
 * Answers the file manager's D-Bus calls on a thread with its own main context, so a test may
 * block while a call is served. The constructor starts serve() and waits until the bus grants the
 * name; on_call then records URIs on that thread and shown() copies them out on the test's. The
 * mutex guards both the list and the owned flag.
 */
#include "tests/shell/file_manager_stand_in.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vantrel::testing {
namespace {

constexpr const char* kInterface = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup" direction="in"/></method>
    <method name="ShowFolders"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup" direction="in"/></method>
  </interface>
</node>)";

}  // namespace

FileManagerStandIn::FileManagerStandIn() {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] { serve(); });
    // The flag is set from inside the running loop, so once this wait succeeds the destructor's
    // quit has a loop to stop.
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(20), [this] { return owned_; }))
        << "the stand-in did not get its name on the session bus";
}

FileManagerStandIn::~FileManagerStandIn() {
    g_main_loop_quit(loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

std::vector<std::string> FileManagerStandIn::shown() const {
    const std::lock_guard lock(mutex_);
    return shown_;
}

void FileManagerStandIn::on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                 GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& self = *static_cast<FileManagerStandIn*>(data);
    if (g_strcmp0(method, "ShowItems") == 0) {
        GVariantIter* uris = nullptr;
        const gchar* startup = nullptr;
        // The iterator is allocated here and freed below; the strings are only borrowed from the
        // parameters, so the list stores copies.
        g_variant_get(parameters, "(as&s)", &uris, &startup);
        const gchar* uri = nullptr;
        const std::lock_guard lock(self.mutex_);
        while (g_variant_iter_next(uris, "&s", &uri)) self.shown_.emplace_back(uri);
        g_variant_iter_free(uris);
    }
    // ShowFolders gets the same empty reply but leaves no record. For ShowItems the URIs are
    // stored first, so a caller that has its reply finds them in shown().
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

void FileManagerStandIn::serve() {
    // GDBus delivers calls and name callbacks to the context that is the thread's default at
    // registration, so this must come before both.
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
    guint object = 0;
    // The object is registered before the name is requested, so whoever sees the name can already
    // call it.
    if (bus) object = g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0],
                                                         &vtable, this, nullptr, &error);
    guint name = 0;
    if (object)
        name = g_bus_own_name_on_connection(
            bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, gpointer data) {
                auto& self = *static_cast<FileManagerStandIn*>(data);
                const std::lock_guard lock(self.mutex_);
                self.owned_ = true;
                self.changed_.notify_all();
            },
            nullptr, this, nullptr);
    if (error) {
        ADD_FAILURE() << "file manager stand-in: " << error->message;
        g_error_free(error);
    }
    // Runs even after a failed registration, which keeps the thread waiting for the destructor's
    // quit.
    g_main_loop_run(loop_);
    if (name) g_bus_unown_name(name);
    if (object) g_dbus_connection_unregister_object(bus, object);
    g_dbus_node_info_unref(node);
    if (bus) g_object_unref(bus);
    g_main_context_pop_thread_default(context_);
}

}  // namespace vantrel::testing
