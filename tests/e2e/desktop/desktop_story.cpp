/*
 * Drives the built program in a real window and then checks the files it stored. The constructor
 * prepares the home, the language and the dialog answers first, because a started process keeps
 * the environment it was given. open_window starts the program, finds its window and connects the
 * driver; after that, clicks and page scripts go through WebDriver, while keys go through the X
 * server to xid_. At the end close_window comes before stop_helpers, and children_left after both.
 */
#include "tests/e2e/desktop/desktop_story.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "base/files.h"
#include "base/write_file.h"
#include "tests/support/built_programs.h"
#include "tests/support/child_processes.h"
#include "tests/support/media_files.h"
#include "tests/support/poll_until.h"
#include "tests/support/spawned_program.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::minutes;

// Kept after the run, unlike the test's other folders: a person looks at it.
fs::path kept_folder() {
    // mkdtemp writes the chosen name over the X's in place, so the same string is the folder's
    // path afterwards.
    std::string pattern = (fs::temp_directory_path() / "vantrel-desktop-story-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "no folder for the story";
    std::cout << "desktop story: screenshots, the export and the logs are in " << pattern << std::endl;
    return pattern;
}

// The desktop's default browser, in the temporary home: a handler that only
// writes down what it was asked to open.
void install_recording_browser(const fs::path& home, const fs::path& log) {
    fs::create_directories(home / ".local/share/applications");
    fs::create_directories(home / ".config");
    // The word sh before %u becomes $0 of the small script and the address becomes $1, so the
    // shell never parses the address as code. The log appears with the first opened address, which
    // lets its absence prove that none was opened.
    MUST(write_file(home / ".local/share/applications/story-browser.desktop",
                    "[Desktop Entry]\nType=Application\nName=Story browser\nMimeType=x-scheme-handler/http;"
                    "x-scheme-handler/https;\nExec=/bin/sh -c 'echo \"$1\" >> " +
                        log.string() + "' sh %u\n"));
    MUST(write_file(home / ".config/mimeapps.list",
                    "[Default Applications]\nx-scheme-handler/http=story-browser.desktop\n"
                    "x-scheme-handler/https=story-browser.desktop\n"));
}

// The story's user reads Chinese: the page starts in the system's language.
// The machine need not have the locale: it is compiled into the test's own
// folder, where the C library finds it through LOCPATH.
fs::path chinese_locales(const fs::path& folder) {
    const Finished made = run_program({"-c", "-i", "zh_CN", "-f", "UTF-8", (folder / "zh_CN.UTF-8").string()},
                                      "/usr/bin/localedef");
    // With -c, localedef writes its output despite warnings and may still end with a nonzero
    // status, so the compiled file is checked instead.
    EXPECT_TRUE(fs::exists(folder / "zh_CN.UTF-8" / "LC_CTYPE")) << made.err;
    return folder;
}

std::vector<std::uint64_t> visible_windows_of(pid_t pid) {
    const Finished found = run_program({"search", "--onlyvisible", "--pid", std::to_string(pid)}, "/usr/bin/xdotool");
    std::vector<std::uint64_t> windows;
    std::istringstream lines(found.out);
    // Reads one window id after another and stops at the end of the output. No match gives an
    // empty list, which open_window polls on.
    for (std::uint64_t window = 0; lines >> window;) windows.push_back(window);
    return windows;
}

std::string clock_text(WebDriver& page) {
    const Json text = page.run("return document.querySelector('.player-clock')?.textContent ?? '';");
    return text.is_string() ? text.get<std::string>() : std::string();
}

}  // namespace

DesktopStory::DesktopStory()
    : folder_(kept_folder()),
      config_home_("XDG_CONFIG_HOME", std::nullopt),
      clip_(folder_ / "clip.mp4"),
      dialog_answers_(folder_ / "dialog-answers") {
    // Whatever the program starts is reparented here when it is orphaned,
    // so that the story sees every process of the run.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    make_video_clip(clip_, {.size = "640x360", .rate = 30, .seconds = 6, .picture = "testsrc2"});
    install_recording_browser(home_.home(), folder_ / "browser-opened");
    // LC_ALL and LC_MESSAGES would override LANG, and LANGUAGE would override it for translated
    // messages, so they are cleared. The entries stay in environment_ because each ScopedEnv holds
    // its change for as long as it lives.
    for (auto [name, value] : {std::pair<const char*, std::optional<std::string>>{
                                   "LOCPATH", chinese_locales(home_.root()).string()},
                               {"LANG", "zh_CN.UTF-8"},
                               {"LANGUAGE", std::nullopt},
                               {"LC_ALL", std::nullopt},
                               {"LC_MESSAGES", std::nullopt}})
        environment_.push_back(std::make_unique<ScopedEnv>(name, value));
    // The import dialog, then the export's save dialog.
    MUST(write_file(dialog_answers_, clip_.string() + "\n" + exported().string() + "\n"));
    window_manager_.emplace();
    file_manager_.emplace();
}

// The driver goes before the program it talks to, and the program before the window manager that
// holds its window. Resetting an empty optional does nothing, so this also works after
// stop_helpers or a failed open_window.
DesktopStory::~DesktopStory() {
    driver_.reset();
    program_.reset();
    window_manager_.reset();
}

void DesktopStory::answer_dialogs(const std::vector<fs::path>& answers) {
    std::string lines;
    for (const fs::path& answer : answers) lines += answer.string() + "\n";
    MUST(write_file(dialog_answers_, lines));
}

void DesktopStory::open_window() {
    // Chosen before either side starts: the program gets the port through its environment and the
    // driver as an argument, and they meet only if it is the same.
    const int inspector = free_loopback_port();
    for (auto [name, value] : {std::pair<const char*, std::optional<std::string>>{"VANTREL_TEST_DIALOG_ANSWERS",
                                                                                 dialog_answers_.string()},
                               {"VANTREL_WEBKIT_AUTOMATION", "1"},
                               {"WEBKIT_INSPECTOR_SERVER", "127.0.0.1:" + std::to_string(inspector)}})
        environment_.push_back(std::make_unique<ScopedEnv>(name, value));
    program_.emplace(std::vector<std::string>{kVantrelProgram}, folder_ / "vantrel.log");
    // A failed ASSERT leaves only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    ASSERT_TRUE(poll_until([&] { return !visible_windows_of(program_->pid()).empty(); }, minutes(2)))
        << "no window; see " << folder_ / "vantrel.log";
    // The id is kept from here on, so windows that open later, such as a menu, do not change where
    // keys are sent.
    xid_ = visible_windows_of(program_->pid()).front();
    driver_.emplace(inspector, folder_ / "webdriver.log");
    ASSERT_TRUE(driver_->connected());
}

void DesktopStory::screenshot(const std::string& name) {
    // Once the program has ended there is no page to wait for, yet the screen can still be taken,
    // as after close_window.
    if (driver_ && !program_->wait(std::chrono::milliseconds(0))) page().wait_for_paint();
    const Finished shot = run_program({"-window", "root", (folder_ / (name + ".png")).string()}, "/usr/bin/import");
    EXPECT_EQ(shot.status, 0) << shot.err;
}

void DesktopStory::screenshot_while(const std::string& name, const std::string& condition) {
    if (page().run(condition) != true) return;
    screenshot(name);
    // If the export was running before the picture but done after it, the picture may show either
    // state and is removed.
    if (page().run(condition) != true) fs::remove(folder_ / (name + ".png"));
}

void DesktopStory::click(const std::string& find) {
    // The script serves as its own description in a failure's message. A null answer leaves
    // nothing to click.
    const Json element = page().wait_for(find, find);
    if (!element.is_null()) page().click(element);
}

void DesktopStory::press(const std::string& keys) {
    // With --sync xdotool returns only once the window is active; otherwise the keys could reach
    // whichever window had the focus before.
    xdotool({"windowactivate", "--sync", std::to_string(xid_)});
    xdotool({"key", keys});
}

void DesktopStory::choose_with_keys(const std::string& selector, const std::string& keys) {
    // Checks that the control really took the focus, since the keys would otherwise act on another
    // part of the page. The selector is passed as JSON to become a quoted script string.
    ASSERT_EQ(page().run("const e = document.querySelector(" + to_compact_json(selector) +
                         "); e.focus(); return document.activeElement === e;"),
              true);
    press(keys);
}

void DesktopStory::wait_for_clock(const std::string& text) {
    // Matches a part of the clock, so "/ 00:02.0" tests the total length alone and "00:00.0 /
    // 00:06.0" the position too.
    page().wait_for("the clock showing " + text,
                    "return document.querySelector('.player-clock')?.textContent.includes(" + to_compact_json(text) +
                        ");");
}

void DesktopStory::step_playhead_to(const std::string& time) {
    std::string seen;
    for (std::string clock = clock_text(page()); !clock.starts_with(time);) {
        seen += " " + clock.substr(0, clock.find(' '));
        // Comparing as text works because the fields are padded with zeros: "00:01.6 / 00:06.0"
        // sorts before "00:02.0", and "00:02.3" after it. At 30 frames a second ten frames are a
        // third of a second, so six presses lead from 0 to 2 s.
        ASSERT_LT(clock, time) << "the playhead went past " << time << "; the clock read" << seen;
        press("shift+Right");
        const std::string before = clock;
        // Waits for each step to show before the next press, or a slow page would lead to extra
        // presses and overshoot. The lambda also stores the new reading that the loop tests next.
        ASSERT_TRUE(poll_until([&] { return (clock = clock_text(page())) != before; }, minutes(1)))
            << "the playhead did not move from " << before;
    }
}

void DesktopStory::open_about_from_menu() {
    const std::size_t windows = visible_windows_of(program_->pid()).size();
    // F10 opens the menu bar's first menu; its first item is About.
    press("F10");
    // The open menu is a further visible window of the same process, so a higher count than before
    // shows it.
    ASSERT_TRUE(poll_until([&] { return visible_windows_of(program_->pid()).size() > windows; }, minutes(1)))
        << "the menu did not open";
    // Sent without press, which would first activate the main window while the menu is open.
    xdotool({"key", "Down"});
    screenshot("5-menu-en");
    xdotool({"key", "Return"});
}

void DesktopStory::close_window() {
    press("alt+F4");
    const std::optional<int> status = program_->wait(minutes(2));
    // An empty status means that the two minutes ran out, so it is checked before being read.
    ASSERT_TRUE(status) << "the program still runs after its window closed";
    EXPECT_EQ(*status, 0) << "see " << folder_ / "vantrel.log";
}

// The driver and the window manager are children of the test too and would be counted by
// children_left. page() must not be used afterwards.
void DesktopStory::stop_helpers() {
    driver_.reset();
    window_manager_.reset();
}

void DesktopStory::expect_stored_project_and_finished_export() {
    std::vector<Json> projects;
    // Entries without a readable project.json are passed over; exactly one project has to remain,
    // which also makes index 0 valid below.
    for (const auto& entry : fs::directory_iterator(home_.data_dir() / "projects"))
        if (auto document = read_json_file(entry.path() / "project.json"); document.ok())
            projects.push_back(std::move(document).value());
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0]["name"], "未命名项目");
    EXPECT_EQ(projects[0]["timeline"]["clips"].size(), 1u) << projects[0]["timeline"];

    std::vector<Json> jobs;
    for (const auto& entry : fs::directory_iterator(home_.data_dir() / "jobs"))
        if (auto record = read_json_file(entry.path()); record.ok()) jobs.push_back(std::move(record).value());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]["status"], "done") << jobs[0];
    EXPECT_EQ(jobs[0]["output"], exported().string()) << jobs[0];
    // Ties the finished export to the stored project, not merely to some job record.
    EXPECT_EQ(jobs[0]["projectId"], projects[0]["id"]) << jobs[0];
    EXPECT_FALSE(fs::exists(folder_ / "browser-opened")) << "the story opened the browser";
}

// Reaps any ended child, including one that a helper object might still wait for, so those have to
// be stopped first. Orphaned grandchildren are found as well because the constructor made this
// process their subreaper.
std::vector<pid_t> children_left() {
    // Orphans that have ended wait here as zombies until reaped.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    return children_mentioning("");
}

std::string describe_processes(const std::vector<pid_t>& pids) {
    std::string described;
    for (const pid_t pid : pids) {
        // A process may end between being listed and being read; it is then shown as "?".
        std::string cmdline = read_file_bytes("/proc/" + std::to_string(pid) + "/cmdline").value_or(std::string("?"));
        // The kernel separates the arguments with NUL bytes, which would run together or cut the
        // text when printed.
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        described += "\n  " + std::to_string(pid) + ": " + cmdline;
    }
    return described;
}

}  // namespace vantrel::testing
