#pragma once
// The desktop branch of the program's main: what runs without arguments.

namespace vantrel::shell {

// The runtime, the application configuration (built on a thread with an
// 8 MiB stack), the web view's storage folders, GTK, then the application
// with the core's command handler, media scheme, setup hook and window
// events. Never returns: failures before the window end the process with
// status 101 (configuration, storage link) or 1 (no display).
[[noreturn]] void run_desktop();

}  // namespace vantrel::shell
