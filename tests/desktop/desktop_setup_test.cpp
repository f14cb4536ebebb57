/*
 * Runs the desktop start-up against a temporary home and a recording handle, then checks what it
 * leaves behind: data folders, media base URL, kept handle, menu, analytics switch and worker. The
 * fixture stores a manual tick source before a test body calls run_desktop_setup, since the worker
 * is started inside that call. What the start-up keeps is process-wide, so tests first rely on it
 * being empty and then check that a second run does not replace it. The menu model test needs no
 * fixture and compares the languages directly.
 */
#include <gtest/gtest.h>

#include <regex>

#include "base/desktop_application.h"
#include "base/frontend_events.h"
#include "base/analytics.h"
#include "base/files.h"
#include "desktop/analytics_worker.h"
#include "desktop/app_handle.h"
#include "desktop/desktop_setup.h"
#include "media/media_server.h"
#include "tests/support/desktop/manual_analytics_ticks.h"
#include "tests/support/desktop/recording_desktop_handle.h"
#include "tests/support/poll_until.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;
using testing::RecordingDesktopHandle;

// Each test runs in a process of its own: the cells are empty at its start.
// The worker that the setup starts uploads only when the test ticks it.
class DesktopSetup : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so ticks_ already points at the tick source
    // although it is declared below.
    DesktopSetup() { set_analytics_worker_setup_for_testing({.ticks = ticks_}); }

    std::shared_ptr<testing::ManualAnalyticsTicks> ticks_ = std::make_shared<testing::ManualAnalyticsTicks>();
    testing::TempHome home_;
    std::shared_ptr<RecordingDesktopHandle> handle_ = std::make_shared<RecordingDesktopHandle>();
};

TEST_F(DesktopSetup, PreparesTheDataDirectoryServerHandleAndEnglishMenu) {
    // The flag must be false first, or the check after the run would prove nothing.
    EXPECT_FALSE(desktop_application_started());
    MUST(run_desktop_setup(handle_));
    for (const char* folder : {"projects", "jobs", "agent-workspaces", "models", "skills"})
        EXPECT_TRUE(fs::is_directory(home_.data_dir() / folder)) << folder;
    const std::optional<std::string> url = media::media_base_url();
    // Stops the test here if there is no URL, because the next line dereferences the optional.
    ASSERT_TRUE(url);
    // The port may not begin with 0, so an address with the unassigned port 0 fails. The path is
    // 36 lower-case hex digits or hyphens, the length of a UUID in text form.
    EXPECT_TRUE(std::regex_match(*url, std::regex(R"(^http://127\.0\.0\.1:[1-9][0-9]*/[0-9a-f-]{36}$)"))) << *url;
    EXPECT_EQ(app_handle(), handle_);
    EXPECT_TRUE(desktop_application_started());
    ASSERT_EQ(handle_->menus().size(), 1u);
    // The first index picks the recorded menu, the second its first submenu.
    EXPECT_EQ(handle_->menus()[0][0]["items"][0]["text"], "About vantrel");

    // Every subsystem's events reach the page through the kept handle.
    emit_frontend_event("project-changed", Json{{"projectId", "p"}});
    // A count of one also shows that the setup itself left no event on the handle.
    ASSERT_EQ(handle_->events().size(), 1u);
    EXPECT_EQ(handle_->events()[0].name, "project-changed");
    EXPECT_EQ(handle_->events()[0].payload, (Json{{"projectId", "p"}}));

    // A second run keeps the base URL and the first handle.
    auto other = std::make_shared<RecordingDesktopHandle>();
    // This handle is a different object, so the pointer comparison below tells keeping the first
    // handle from taking the newest.
    MUST(run_desktop_setup(other));
    EXPECT_EQ(media::media_base_url(), url);
    EXPECT_EQ(app_handle(), handle_);
}

TEST_F(DesktopSetup, AnUncreatableDataDirectoryStopsBeforeTheServerAndMenu) {
    testing::write_text(home_.root() / "file", "");
    // The parent of this path is a regular file, so creating the directory fails even for root,
    // which a folder without write permission would not ensure.
    const testing::ScopedEnv below_a_file("VANTREL_HOME", (home_.root() / "file" / "data").string());
    const Result<void> setup = run_desktop_setup(handle_);
    ASSERT_FALSE(setup.ok());
    EXPECT_EQ(setup.error().message(), "无法创建 Vantrel 数据目录");
    EXPECT_TRUE(handle_->menus().empty());
    EXPECT_FALSE(media::media_base_url());
    // The handle is not kept either: after a failed run the cells are as empty as at process
    // start.
    EXPECT_EQ(app_handle(), nullptr);
    EXPECT_FALSE(desktop_application_started());
}

TEST_F(DesktopSetup, AnalyticsStartsOffOnlyForAStoredFalse) {
    // Only the JSON value false turns analytics off. The string "false", null, 0, a document that
    // is not an object and text that does not parse all leave it on.
    const struct {
        const char* settings;
        bool enabled;
    } cases[] = {
        {R"({"analyticsEnabled": false})", false},
        {R"({})", true},
        {R"({"analyticsEnabled": "false"})", true},
        {R"({"analyticsEnabled": null})", true},
        {R"({"analyticsEnabled": 0})", true},
        {R"([false])", true},
        {R"(not json)", true},
        {R"({"analyticsEnabled": true})", true},
    };
    // No setup has run yet, so the folder for settings.json may not exist.
    fs::create_directories(home_.data_dir());
    for (const auto& c : cases) {
        // Starts from the opposite value, so the check passes only if the run sets the switch
        // itself. For {} it is first set to false and must come back true.
        set_analytics_enabled(!c.enabled);
        testing::write_text(home_.data_dir() / "settings.json", c.settings);
        // The setup runs once per case in the same process, so it has to read the settings on each
        // run, not just on the first.
        MUST(run_desktop_setup(handle_));
        EXPECT_EQ(analytics_enabled(), c.enabled) << c.settings;
    }
}

TEST_F(DesktopSetup, StartsTheAnalyticsWorkerOnce) {
    MUST(run_desktop_setup(handle_));
    MUST(run_desktop_setup(handle_));
    const fs::path queue_file = home_.data_dir() / "analytics-queue.json";
    // A failed read counts as 0, so polling can begin before the worker has written the file.
    const auto queued = [&] {
        const Result<Json> queue = read_json_file(queue_file);
        return queue.ok() ? queue->size() : 0u;
    };
    // One worker, which opened once.
    ASSERT_TRUE(testing::poll_until([&] { return queued() == 2; }));
    // Recorded only after the two opening events are in the file, which fixes the order checked
    // below. The test fires no tick, so the events reach the file without one.
    record_analytics_event(analytics_epoch(), "project_created", Json::object());
    ASSERT_TRUE(testing::poll_until([&] { return queued() == 3; }));
    // A second desktop_open from the repeated run, queued before project_created, would push that
    // event from index 2 to 3.
    const Json queue = MUST(read_json_file(queue_file));
    EXPECT_EQ(queue[0]["name"], "desktop_first_open");
    EXPECT_EQ(queue[1]["name"], "desktop_open");
    EXPECT_EQ(queue[2]["name"], "project_created");
}

TEST(MenuModel, BothLanguagesWithTheSameIdsAndActions) {
    const Json english = testing::menu_model_json(build_menu_model("en"));
    const Json chinese = testing::menu_model_json(build_menu_model("zh"));
    // The tag zh-CN yields the English menu: the region part is not stripped to reach zh.
    EXPECT_EQ(english, testing::menu_model_json(build_menu_model("zh-CN")));
    // Comparing the compact text pins the order of submenus, items and keys as well as their
    // values.
    EXPECT_EQ(to_compact_json(english),
              R"([{"title":"vantrel","items":[{"kind":"item","id":"about","text":"About vantrel"},)"
              R"({"kind":"item","id":"check-update","text":"Check for Updates…"},{"kind":"separator"},)"
              R"({"kind":"predefined","text":"Hide vantrel","action":"hide"},)"
              R"({"kind":"predefined","text":"Quit vantrel","action":"quit"}]},)"
              R"({"title":"Edit","items":[{"kind":"predefined","text":"Undo","action":"undo"},)"
              R"({"kind":"predefined","text":"Redo","action":"redo"},{"kind":"separator"},)"
              R"({"kind":"predefined","text":"Cut","action":"cut"},)"
              R"({"kind":"predefined","text":"Copy","action":"copy"},)"
              R"({"kind":"predefined","text":"Paste","action":"paste"},)"
              R"({"kind":"predefined","text":"Select All","action":"selectAll"}]}])");
    // Collects titles and item texts in menu order. Entries without a text, such as separators,
    // are skipped, which leaves 2 titles and 10 items.
    std::vector<std::string> texts;
    for (const Json& submenu : chinese) {
        texts.push_back(submenu["title"].get<std::string>());
        for (const Json& item : submenu["items"])
            if (item.contains("text")) texts.push_back(item["text"].get<std::string>());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"vantrel", "关于 vantrel", "检查更新…", "隐藏 vantrel", "退出 vantrel",
                                               "编辑", "撤销", "重做", "剪切", "复制", "粘贴", "全选"}));
}

}  // namespace
}  // namespace vantrel::desktop
