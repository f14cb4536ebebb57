#pragma once
// The desktop application, which the program runs without arguments. It is
// built by a later library; the program's main registers it here.

#include <functional>

namespace vantrel::cli {

// Never returns when it runs.
using DesktopEntry = std::function<void()>;

void set_desktop_entry(DesktopEntry entry);

// Runs the registered entry; false when none is registered.
bool run_desktop_entry();

}  // namespace vantrel::cli
