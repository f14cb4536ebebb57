#pragma once
// The ground of the desktop story: the kept folder, a fresh data directory
// and home, the lavfi clip, the window manager, the recording file manager
// and browser, the built program and the WebDriver session on its page,
// and the gestures the story makes (clicks through WebDriver, keys and the
// menu through the X server, screenshots of the whole screen).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/desktop/logged_program.h"
#include "tests/e2e/desktop/webdriver.h"
#include "tests/shell/file_manager_stand_in.h"
#include "tests/shell/shell_harness.h"
#include "tests/shell/x_session.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

class DesktopStory : public ::testing::Test {
protected:
    DesktopStory();
    ~DesktopStory() override;

    // Starts the program and the driver and waits for the window.
    void open_window();
    std::uint64_t xid() const { return xid_; }
    WebDriver& page() { return *driver_; }
    FileManagerStandIn& file_manager() { return *file_manager_; }
    std::filesystem::path exported() const { return folder_ / "story.mp4"; }
    // The kept folder, and the data directory the program uses.
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path data_dir() const { return home_.data_dir(); }
    // The paths the program's file dialogs answer, in order, replacing the
    // story's own (the import's clip, then the export's file).
    void answer_dialogs(const std::vector<std::filesystem::path>& answers);

    // `name`.png in the kept folder, once the page has painted what it holds.
    void screenshot(const std::string& name);
    // The same, kept only when the page script `condition` held before and
    // after it, for a state that may pass before the screen shows it.
    void screenshot_while(const std::string& name, const std::string& condition);
    // Clicks the element that the script `find` answers, once it does.
    void click(const std::string& find);
    // Keys as xdotool names them, typed into the focused window.
    void press(const std::string& keys);
    // Focuses the page's control `selector` and types `keys` into it.
    void choose_with_keys(const std::string& selector, const std::string& keys);
    void wait_for_clock(const std::string& text);
    // Moves the playhead by ten frames at a time until the clock reads `time`.
    void step_playhead_to(const std::string& time);
    void open_about_from_menu();
    // Closes the window as its close button would, and waits for the end.
    void close_window();
    // Stops the driver and the window manager.
    void stop_helpers();
    void expect_stored_project_and_finished_export();

private:
    std::filesystem::path folder_;
    TempHome home_;
    ScopedEnv config_home_;
    std::filesystem::path clip_;
    std::filesystem::path dialog_answers_;
    WebKitSanitizerOptions sanitizer_;
    std::vector<std::unique_ptr<ScopedEnv>> environment_;
    std::optional<WindowManager> window_manager_;
    std::optional<FileManagerStandIn> file_manager_;
    std::optional<LoggedProgram> program_;
    std::optional<WebDriver> driver_;
    std::uint64_t xid_ = 0;
};

// The children of this process that still run, once the ended ones are
// reaped; the story's own helpers must have been stopped before.
std::vector<pid_t> children_left();

// The command lines of `pids`, for a failure's message.
std::string describe_processes(const std::vector<pid_t>& pids);

}  // namespace vantrel::testing
