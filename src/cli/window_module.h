#pragma once
// The desktop window is a module beside the program, opened only when the
// window is shown: a command-line call then loads none of GTK and WebKitGTK,
// more than half of the libraries the whole program needs.

namespace vantrel::cli {

// The module's entry, which the window module defines with C linkage.
inline constexpr const char* kWindowModuleEntry = "vantrel_run_desktop";

// Opens the window module beside the program and runs its entry. Never
// returns: a module that cannot be opened ends the process with status 1
// and the loader's reason.
[[noreturn]] void run_window_module();

}  // namespace vantrel::cli
