#include "tests/shell/x_session.h"

#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/poll_until.h"

namespace vantrel::testing {

WindowManager::WindowManager() : program_(std::in_place, std::vector<std::string>{"--sm-disable"}, "/usr/bin/openbox") {
    // The first start on a cold, busy machine reads its libraries and fonts
    // from disk: the wait is generous, and a failure says how Openbox ended.
    const bool ready = poll_until(
        [] {
            const Finished check = run_program({"-root", "_NET_SUPPORTING_WM_CHECK"}, "/usr/bin/xprop");
            return check.status == 0 && check.out.find("window id") != std::string::npos;
        },
        std::chrono::seconds(60));
    if (ready) return;
    program_->signal(SIGTERM);
    const Finished ended = program_->finish();
    program_.reset();
    ADD_FAILURE() << "the window manager did not start (status " << ended.status << "): " << ended.err;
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
