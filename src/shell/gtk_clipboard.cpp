/*
 * Offers text on the clipboard by leaving a heap copy with GTK: give_text serves it whenever a
 * program pastes, and drop_text deletes it once the selection is replaced or cleared. write_text
 * brings the work to the main thread and returns its result.
 */
#include "shell/gtk_clipboard.h"

#include <string>

#include <gtk/gtk.h>

#include "shell/main_thread.h"

namespace vantrel::shell {
namespace {

void give_text(GtkClipboard*, GtkSelectionData* selection, guint, gpointer text) {
    const auto& held = *static_cast<const std::string*>(text);
    // The length is in bytes, not characters.
    gtk_selection_data_set_text(selection, held.c_str(), gint(held.size()));
}

void drop_text(GtkClipboard*, gpointer text) { delete static_cast<std::string*>(text); }

Result<void> write_on_main_thread(const std::string& text) {
    GdkDisplay* display = gdk_display_get_default();
    GtkClipboard* clipboard = display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
    if (!clipboard) return Error("The selected clipboard is not supported with the current system configuration.");
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_text_targets(list, 0);
    gint count = 0;
    // `count` is filled in here and needed again to free the table.
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    // Owning the selection anew drops what it held before.
    auto* held_text = new std::string(text);  // the selection's until drop_text
    const gboolean held =
        gtk_clipboard_set_with_data(clipboard, targets, guint(count), give_text, drop_text, held_text);
    gtk_target_table_free(targets, count);
    // After a refusal GTK calls neither callback, so the copy is still ours to delete.
    if (!held) {
        delete held_text;
        return Error("Unknown error while interacting with the clipboard: gtk_clipboard_set_with_data returned false");
    }
    // A null list marks every offered format as storable; it has to precede the store request.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    gtk_clipboard_store(clipboard);
    return ok();
}

}  // namespace

Result<void> GtkSystemClipboard::write_text(std::string_view text) {
    return call_on_main_thread([text = std::string(text)] { return write_on_main_thread(text); });
}

}  // namespace vantrel::shell
