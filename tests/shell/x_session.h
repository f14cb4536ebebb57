#pragma once
// The X session a shell test runs in: a window manager when the test needs
// one (maximising, focus for typed keys), keys and pointer through XTEST,
// and the windows the harness shows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/shell/shell_harness.h"
#include "tests/support/spawned_program.h"

namespace vantrel::testing {

// Openbox on the test's display for the life of the object, ready once
// constructed.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    std::optional<SpawnedProgram> program_;  // empty once it failed to start
};

// Whether the window manager shows the X window `xid` maximised.
bool maximised(std::uint64_t xid);

// Runs xdotool with `args`; a failed test when it fails.
void xdotool(const std::vector<std::string>& args);

// The harness's first visible window that `wanted` accepts, once there is
// one (see the harness's "toplevels"); null after a long wait.
Json wait_for_window(ShellHarness& shell, const std::function<bool(const Json&)>& wanted);

// The window "main" of the harness.
Json main_window(ShellHarness& shell);

}  // namespace vantrel::testing
