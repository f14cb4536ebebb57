/*
 * Opens items by turning paths into URIs and giving them to GIO's default handler, or by asking
 * the file manager over D-Bus to show them. Folder and reveal calls answer true when the request
 * was accepted, false when nothing took it, and an Error with the system's text otherwise.
 * Revealing a file falls back on opening its folder.
 */
#include "shell/gio_opener.h"

#include <string>

#include <gio/gio.h>

namespace vantrel::shell {
namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";

// Takes the error and frees it.
std::string error_text(GError* error) {
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

Result<std::string> file_uri(const std::filesystem::path& path) {
    GError* error = nullptr;
    char* uri = g_filename_to_uri(std::filesystem::absolute(path).c_str(), nullptr, &error);
    if (!uri) return Error(error_text(error));
    std::string text(uri);
    g_free(uri);
    return text;
}

// GIO's own errors (no program takes this kind of item) mean the opening
// failed; any other error is the system's refusal to start the program.
Result<bool> launch_default(const std::string& uri) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return true;
    if (error && error->domain == G_IO_ERROR) {
        g_error_free(error);
        return false;
    }
    return Error(error_text(error));
}

bool show_in_file_manager(const std::string& uri) {
    // The reason for a missing bus is not kept, because reveal_file has its fallback.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    const char* uris[] = {uri.c_str(), nullptr};
    GError* error = nullptr;
    // Blocks until the file manager replies or the default timeout (-1) passes. The call takes
    // over the floating argument tuple, so only the reply needs freeing.
    GVariant* reply =
        g_dbus_connection_call_sync(bus, kFileManagerName, kFileManagerPath, kFileManagerName, "ShowItems",
                                    g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                    &error);
    g_object_unref(bus);
    if (!reply) {
        if (error) g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

}  // namespace

Result<bool> GioOpener::open_folder(const std::filesystem::path& folder) {
    return launch_default(TRY(file_uri(folder)));
}

Result<void> GioOpener::open_url(std::string_view url) {
    GError* error = nullptr;
    // Unlike launch_default, GIO's own errors are reported with their text here too.
    if (!g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &error))
        return Error(error_text(error));
    return ok();
}

Result<bool> GioOpener::reveal_file(const std::filesystem::path& path) {
    // A path that cannot become a URI returns its error here, with no fallback tried. Otherwise a
    // refusal for "/videos/clip.mp4" opens "/videos".
    if (show_in_file_manager(TRY(file_uri(path)))) return true;
    return open_folder(std::filesystem::absolute(path).parent_path());
}

}  // namespace vantrel::shell
