#pragma once
// Another program's drag, as the window sees it: a small GTK window of the
// test process that offers files as "text/uri-list" when the pointer (moved
// through XTEST) drags from it.

#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>

namespace vantrel::testing {

class DragSource {
public:
    explicit DragSource(std::vector<std::string> uris);
    ~DragSource();
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    // The window's centre on the screen.
    std::pair<int, int> centre() const;

    // Presses the pointer on the window, moves it to (x, y) on the screen in
    // steps, and releases it there unless told to go back out first.
    void drag_to(int x, int y, bool release = true);

private:
    std::vector<std::string> uris_;
    GtkWidget* window_ = nullptr;
};

// Runs this process's main loop for a while, so that the source answers.
void pump_main_loop(int milliseconds);

}  // namespace vantrel::testing
