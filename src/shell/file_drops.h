#pragma once
// Files dragged onto the window from other programs, reported to the page as
// the event "vantrel-file-drop" {phase, paths}: "enter" with the dragged
// paths, "leave", and "drop" with the dropped ones. The view's own handling
// of such drags is stopped; drags that start in the page itself (assets
// dragged onto the timeline) stay the view's.

namespace vantrel::shell {

class MainWindow;

// Main thread, once, when the window is built.
void relay_file_drops(MainWindow& window);

}  // namespace vantrel::shell
