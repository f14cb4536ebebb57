// The entry by which the program runs the window module (cli/window_module.h).

#include "shell/desktop_entry.h"

extern "C" [[noreturn]] __attribute__((visibility("default"))) void vantrel_run_desktop() {
    vantrel::shell::run_desktop();
}
