/*
 * Runs a file dialog without blocking: show() queues the request, open_dialog sets up the chooser
 * and returns, and on_response later reads the choice and calls `done`. The OpenDialog on the heap
 * carries the chooser and the callback from one to the other. An empty answer stands for a dialog
 * closed without a choice.
 */
#include "shell/gtk_file_dialogs.h"

#include <cctype>
#include <memory>
#include <system_error>

#include "shell/main_thread.h"
#include "shell/main_window.h"

namespace vantrel::shell {
namespace {

using Kind = desktop::DialogRequest::Kind;

// One file and several share an action; open_dialog tells them apart with the select-multiple
// setting.
GtkFileChooserAction chooser_action(Kind kind) {
    switch (kind) {
        case Kind::open_file:
        case Kind::open_files: return GTK_FILE_CHOOSER_ACTION_OPEN;
        case Kind::choose_folder: return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
        case Kind::save_file: return GTK_FILE_CHOOSER_ACTION_SAVE;
    }
    return GTK_FILE_CHOOSER_ACTION_OPEN;
}

// "mp4" → "*.[mM][pP]4"
std::string case_blind_pattern(const std::string& extension) {
    std::string pattern = "*.";
    for (const char c : extension) {
        // std::isalpha and its kin are undefined for negative values, which a plain char above 127
        // may be.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalpha(byte)) {
            pattern += '[';
            pattern += char(std::tolower(byte));
            pattern += char(std::toupper(byte));
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

// The list and each name in it are ours to free, so both are released after copying.
desktop::DialogAnswer chosen_paths(GtkFileChooser* chooser) {
    std::vector<std::filesystem::path> paths;
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* name = names; name; name = name->next) {
        paths.emplace_back(static_cast<const char*>(name->data));
        g_free(name->data);
    }
    g_slist_free(names);
    if (paths.empty()) return std::nullopt;
    return paths;
}

struct OpenDialog {
    GtkFileChooserNative* native;
    desktop::DialogDone done;
};

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
    // Takes the OpenDialog back from the signal, to be freed when this handler ends.
    std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
    desktop::DialogAnswer answer;
    // The names must be read before the chooser is destroyed below.
    if (response == GTK_RESPONSE_ACCEPT) answer = chosen_paths(GTK_FILE_CHOOSER(native));
    gtk_native_dialog_destroy(native);
    g_object_unref(native);
    // Called last, when the dialog is gone and its reference released, so the callback may open
    // another one.
    open->done(std::move(answer));
}

void open_dialog(GtkWindow* parent, const desktop::DialogRequest& request, desktop::DialogDone done) {
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        request.title ? request.title->c_str() : nullptr, parent, chooser_action(request.kind), nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    // Only local files can be returned as paths, which is what chosen_paths reads.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, request.kind == Kind::open_files);
    // The chooser takes over the filter's floating reference, so nothing is released here.
    if (request.filter) gtk_file_chooser_add_filter(chooser, file_filter_for(*request.filter));
    // With an error code the test does not throw; a missing or unreadable folder leaves the
    // chooser at its default place.
    std::error_code ignored;
    if (request.start_folder && std::filesystem::is_directory(*request.start_folder, ignored))
        gtk_file_chooser_set_current_folder(chooser, request.start_folder->c_str());
    if (request.kind == Kind::save_file) {
        // The operations take a chosen existing file as the user's consent to
        // replace it, so the dialog must have asked.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        // A suggested name is valid only in the save mode.
        if (request.file_name) gtk_file_chooser_set_current_name(chooser, request.file_name->c_str());
    }
    auto* open = new OpenDialog{native, std::move(done)};
    g_signal_connect(native, "response", G_CALLBACK(on_response), open);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace

// Returns a floating reference for a chooser to take. With no extensions the filter has no rule
// and admits no file.
GtkFileFilter* file_filter_for(const desktop::FileFilter& filter) {
    GtkFileFilter* made = gtk_file_filter_new();
    gtk_file_filter_set_name(made, filter.name.c_str());
    for (const std::string& extension : filter.extensions)
        gtk_file_filter_add_pattern(made, case_blind_pattern(extension).c_str());
    return made;
}

void GtkFileDialogs::show(const desktop::DialogRequest& request, desktop::DialogDone done) {
    MainWindow* parent = &parent_;
    // The request is copied because the caller's may be gone when the queue runs.
    run_on_main_thread([parent, request, done = std::move(done)]() mutable {
        if (!parent->alive()) return;  // dropping `done` dismisses
        open_dialog(parent->window(), request, std::move(done));
    });
}

}  // namespace vantrel::shell
