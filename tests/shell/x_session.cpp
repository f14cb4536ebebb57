#include "tests/shell/x_session.h"

#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/poll_until.h"

namespace vantrel::testing {

WindowManager::WindowManager() : program_(std::in_place, std::vector<std::string>{"--sm-disable"}, "/usr/bin/openbox") {
    // The first start on a cold, busy machine reads its libraries and fonts
    // from disk: the wait is generous, and ends early if Openbox does. Ready
    // once the screen's window manager is this Openbox, not any other.
    const std::string owner = " = " + std::to_string(program_->pid()) + "\n";
    bool ended = false;
    const bool ready = poll_until(
        [&] {
            if ((ended = program_->ended())) return true;
            const Finished check = run_program({"-root", "_OPENBOX_PID"}, "/usr/bin/xprop");
            return check.status == 0 && check.out.ends_with(owner);
        },
        std::chrono::seconds(60));
    if (ready && !ended) return;
    program_->signal(SIGTERM);
    const Finished finished = program_->finish();
    program_.reset();
    // Openbox says why it stopped on standard output.
    ADD_FAILURE() << "the window manager " << (ended ? "ended" : "did not start within a minute") << " (status "
                  << finished.status << ")\nits standard output: " << finished.out
                  << "\nits standard error: " << finished.err;
}

WindowManager::~WindowManager() {
    if (!program_) return;
    program_->signal(SIGTERM);
    program_->finish();
}

bool maximised(std::uint64_t xid) {
    const Finished state = run_program({"-id", std::to_string(xid), "_NET_WM_STATE"}, "/usr/bin/xprop");
    return state.out.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos &&
           state.out.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos;
}

void xdotool(const std::vector<std::string>& args) {
    const Finished finished = run_program(args, "/usr/bin/xdotool");
    EXPECT_EQ(finished.status, 0) << finished.err;
}

Json wait_for_window(ShellHarness& shell, const std::function<bool(const Json&)>& wanted) {
    Json found;
    poll_until(
        [&] {
            const Json windows = shell.call(Json{{"toplevels", true}})["ok"];
            for (const Json& window : windows)
                if (wanted(window)) {
                    found = window;
                    return true;
                }
            return false;
        },
        std::chrono::seconds(30));
    return found;
}

Json main_window(ShellHarness& shell) {
    return wait_for_window(shell, [](const Json& window) { return window["type"] == "GtkApplicationWindow"; });
}

}  // namespace vantrel::testing
