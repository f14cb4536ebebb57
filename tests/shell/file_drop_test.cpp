// Files dragged onto the window by another program (a drag source window of
// the test process, moved by XTEST) and drags inside the page.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/files.h"
#include "base/write_file.h"
#include "tests/shell/drag_source.h"
#include "tests/shell/file_uri.h"
#include "tests/shell/page_calls.h"
#include "tests/shell/shell_harness.h"
#include "tests/shell/x_session.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// What the page heard, as [phase, paths] pairs.
constexpr const char* kPhases = "window.received.map((drop) => [drop.phase, drop.paths])";

TEST(FileDrops, FilesFromAnotherProgramReachThePageWhileInPageDragsStayThePages) {
    TempHome home;
    TempDir media;
    const fs::path first = media.path() / "a.mp4";
    const fs::path second = media.path() / "b 2.wav";
    MUST(write_file(first, "a"));
    MUST(write_file(second, "b"));
    WindowManager window_manager;
    ShellHarness shell;
    EXPECT_EQ(shell.eval("await window.listenTo('vantrel-file-drop'); return true;"), true);
    const Json origin = shell.call(Json{{"origin", true}})["ok"];
    const int left = origin[0];
    const int top = origin[1];
    const Json paths{first.string(), second.string()};
    {
        DragSource source({file_uri(first), file_uri(second)});
        source.drag_to(left + 900, top + 500);
        EXPECT_EQ(shell.eval(once("window.received.length >= 2", kPhases)),
                  Json::array({Json::array({"enter", paths}), Json::array({"drop", paths})}));
        shell.eval("window.received.length = 0; return true;");
        source.drag_to(left + 900, top + 500, false);
        EXPECT_EQ(shell.eval(once("window.received.length >= 2", kPhases)),
                  Json::array({Json::array({"enter", paths}), Json::array({"leave", Json::array()})}));
    }
    // The view never saw the files.
    EXPECT_EQ(shell.eval("return window.pageDrops;"), Json::array());

    shell.eval("window.received.length = 0; return true;");
    const std::string x = std::to_string(left + 80);
    const std::string y = std::to_string(top + 180);
    xdotool({"mousemove", x, y});
    xdotool({"mousedown", "1"});
    // WebKit starts an in-page drag from its web process: on a busy machine a
    // quick gesture ends before the drag has begun, so each step waits a little.
    for (int step = 1; step <= 8; ++step) {
        xdotool({"mousemove", "--sync", std::to_string(left + 80 + step * 60), std::to_string(top + 180 + step * 5)});
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    xdotool({"mouseup", "1"});
    EXPECT_EQ(shell.eval(once("window.pageDrops.length >= 1", "window.pageDrops")),
              (Json::array({Json::array({"application/x-vantrel-asset"})})));
    EXPECT_EQ(shell.eval("return window.received;"), Json::array());
}

}  // namespace
}  // namespace vantrel::testing
