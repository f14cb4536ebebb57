#pragma once
// The seven file dialogs on GTK's native file chooser: modal and transient
// for the window "main", opened on the main thread, answered through the
// dialog's response without holding any other thread.

#include <gtk/gtk.h>

#include "desktop/file_dialogs.h"

namespace vantrel::shell {

class MainWindow;

class GtkFileDialogs : public desktop::DialogService {
public:
    explicit GtkFileDialogs(MainWindow& parent) : parent_(parent) {}
    void show(const desktop::DialogRequest& request, desktop::DialogDone done) override;

private:
    MainWindow& parent_;
};

// A filter that admits the extensions whatever their case ("CLIP.MP4" as
// "clip.mp4"), in patterns the desktop portal's dialogs understand too.
GtkFileFilter* file_filter_for(const desktop::FileFilter& filter);

}  // namespace vantrel::shell
