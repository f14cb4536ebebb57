// One new user's story in the real window: the built program with its
// embedded page, the real backend and FFmpeg, under Xvfb with a window
// manager and a session bus. A screenshot per step, the export, and the
// program's and the driver's logs stay in the folder the run prints.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/desktop/desktop_story.h"
#include "tests/e2e/desktop/menu_bar_labels.h"
#include "tests/e2e/desktop/page_scripts.h"
#include "tests/shell/file_uri.h"
#include "tests/support/media_probe.h"
#include "tests/support/poll_until.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::minutes;

std::string describe_labels(const std::vector<std::string>& labels) {
    std::string described;
    for (const std::string& label : labels) described += "[" + label + "] ";
    return described;
}

bool has_label(std::uint64_t xid, const std::string& label) {
    const std::vector<std::string> labels = menu_bar_labels(xid);
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

TEST_F(DesktopStory, ANewUserCutsAClipToTwoSecondsExportsItAndSwitchesToEnglish) {
    // 1. The window opens maximised on the project list; a new project.
    ASSERT_NO_FATAL_FAILURE(open_window());
    EXPECT_TRUE(poll_until([&] { return maximised(xid()); }, minutes(1))) << "the window is not maximised";
    page().wait_for("the project list", dialog_titled("项目列表"));
    screenshot("1-project-list");
    click(shown_element(".project-list__new", "新建项目"));
    page().wait_for("the name dialog", dialog_titled("新建项目"));
    click(shown_element("[role=dialog] button", "保存项目"));
    page().wait_for("the new project open",
                    "return document.querySelector('[role=dialog]') === null && " +
                        std::string("document.querySelector('.top-bar').textContent.includes('未命名项目');"));
    screenshot("1-project-created");

    // 2. Import through the dialog, add to the timeline, play.
    click(shown_element("button", "导入视频、音频或图片"));
    page().wait_for("the clip's thumbnail in the bin",
                    "const image = document.querySelector('.asset-tile img');"
                    "return image !== null && image.complete && image.naturalWidth > 0;");
    click(shown_element(".asset-tile__add"));
    page().wait_for("the clip on the timeline", "return document.querySelectorAll('.timeline-clip').length === 1;");
    page().wait_for("the player ready", "return !document.querySelector('.player-button--main').disabled;");
    click(shown_element(".player-button--main", "播放"));
    // A few frames in: under the sanitizers on a busy machine the player has
    // stalled after a quarter of a second.
    page().wait_for("the video playing", "const v = document.querySelector('video'); return v && v.currentTime > 0.1;");
    // Paused at once: taking a screenshot there has lasted as long as the
    // rest of the six-second clip, which then stopped by itself.
    click(shown_element(".player-button--main", "暂停"));
    screenshot("2-played");

    // 3. Keys through the window: split at 2 s, delete, undo, delete.
    click(timeline_clip(0));
    press("Home");
    wait_for_clock("00:00.0 / 00:06.0");
    ASSERT_NO_FATAL_FAILURE(step_playhead_to("00:02.0"));
    press("ctrl+b");
    page().wait_for("the split", "return document.querySelectorAll('.timeline-clip').length === 2;");
    click(timeline_clip(1));
    press("Delete");
    wait_for_clock("/ 00:02.0");
    screenshot("3-second-part-deleted");
    press("ctrl+z");
    wait_for_clock("/ 00:06.0");
    EXPECT_EQ(page().run("return document.querySelectorAll('.timeline-clip').length;"), 2);
    screenshot("3-undone");
    click(timeline_clip(1));
    press("Delete");
    wait_for_clock("/ 00:02.0");
    EXPECT_EQ(page().run("return document.querySelectorAll('.timeline-clip').length;"), 1);
    screenshot("3-two-seconds");

    // 4. Export to the scripted path; the finished export shows its file.
    click(shown_element(".export-button", "导出视频"));
    page().wait_for("the export's progress or its end",
                    "return document.querySelector('.export-control--running, .export-control--done') !== null;");
    screenshot_while("4-exporting", "return document.querySelector('.export-control--running') !== null;");
    page().wait_for("the export done", shown_element(".export-control--done button", "已导出 · 查看文件"),
                    minutes(4));
    // The finished export leaves the top bar 8 s after it ended.
    click(shown_element(".export-control--done button", "查看文件"));
    screenshot("4-exported");
    EXPECT_TRUE(poll_until(
        [&] {
            const std::vector<std::string> shown = file_manager().shown();
            return std::find(shown.begin(), shown.end(), file_uri(exported())) != shown.end();
        },
        minutes(1)))
        << "the file manager never showed " << file_uri(exported());
    ASSERT_TRUE(fs::exists(exported()));
    EXPECT_NEAR(probed_duration(exported()), 2.0, 0.15);

    // 5. English in the settings: the page and the menu bar; About.
    click(shown_element(".top-bar button", "设置"));
    page().wait_for("the settings", dialog_titled("设置"));
    screenshot("5-settings-zh");
    EXPECT_TRUE(has_label(xid(), "关于 vantrel")) << describe_labels(menu_bar_labels(xid()));
    ASSERT_NO_FATAL_FAILURE(choose_with_keys("#interface-language", "Up"));
    page().wait_for("the settings in English", dialog_titled("Settings"));
    page().wait_for("the top bar in English", shown_element(".top-bar .export-button", "Export video"));
    EXPECT_TRUE(poll_until([&] { return has_label(xid(), "About vantrel"); }, minutes(1)))
        << "the menu bar stayed in Chinese: " << describe_labels(menu_bar_labels(xid()));
    screenshot("5-settings-en");
    click(shown_element("[role=dialog] button", "Close"));
    page().wait_for("the settings closed", "return document.querySelector('[role=dialog]') === null;");
    ASSERT_NO_FATAL_FAILURE(open_about_from_menu());
    // The dialog names the product by its brand's spelling.
    page().wait_for("the About dialog", dialog_titled("About Vantrel"));
    screenshot("5-about-en");

    // 6. Closing the window ends the run and leaves nothing running.
    ASSERT_NO_FATAL_FAILURE(close_window());
    screenshot("6-closed");
    ASSERT_NO_FATAL_FAILURE(stop_helpers());
    std::vector<pid_t> left;
    EXPECT_TRUE(poll_until([&] { return (left = children_left()).empty(); }, minutes(1)))
        << "processes of the run are left: " << describe_processes(left);
    expect_stored_project_and_finished_export();
}

}  // namespace
}  // namespace vantrel::testing
