/*
 * Checks the requests that the file dialog builders produce and how show_dialog waits for its
 * answer. The builders are compared as JSON, so one table covers kinds, titles, filters and start
 * folders. The other tests send requests through a dialog service, first a fake with a scripted
 * answer, then one that answers from its own thread or not at all. The service has to be in place
 * before show_dialog is called, and block_on holds the test until the result is there.
 */
#include <gtest/gtest.h>

#include <thread>

#include "desktop/file_dialogs.h"
#include "tests/support/desktop/platform_service_fakes.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(FileDialogs, TitlesAndFiltersFollowTheInterfaceLanguage) {
    TempDir folder;
    // Never created, so the table has one start folder that exists and one that does not.
    const fs::path missing = folder.path() / "missing";
    // Shared by both media import cases, since the extensions must not depend on the language.
    // Their order counts too, as JSON arrays are compared element by element.
    const Json media_extensions{"mp4", "mov", "mkv", "webm", "m4v", "avi", "mp3", "wav", "m4a",
                                "aac", "flac", "ogg", "png", "jpg", "jpeg", "webp", "bmp"};
    // The cover builders take no language argument, so their texts are expected in Chinese alone.
    const Json cover_image{{"kind", "openFile"}, {"filter", {{"name", "封面图片"}, {"extensions", {"png", "jpg", "jpeg", "webp"}}}}};
    const Json cover_export{
        {"kind", "saveFile"}, {"filter", {{"name", "PNG 封面"}, {"extensions", {"png"}}}}, {"fileName", "c.png"}};
    const Json cover_group{{"kind", "chooseFolder"}, {"title", "选择封面导出目录"}};
    const struct {
        const char* name;
        // The bool passed to a builder picks the language: true gives Chinese, false English.
        desktop::DialogRequest request;
        // A project location carries startFolder only if the folder exists, so the case with the
        // missing folder expects no such key. The video export keeps "/p/exports" as given.
        Json expected;
    } cases[] = {
        {"video import, en", desktop::video_import_dialog(false),
         {{"kind", "openFile"}, {"filter", {{"name", "Video"}, {"extensions", {"mp4", "mov", "mkv", "webm"}}}}}},
        {"media import, zh", desktop::media_import_dialog(true),
         {{"kind", "openFiles"}, {"title", "导入项目素材"}, {"filter", {{"name", "媒体"}, {"extensions", media_extensions}}}}},
        {"media import, en", desktop::media_import_dialog(false),
         {{"kind", "openFiles"},
          {"title", "Import project media"},
          {"filter", {{"name", "Media"}, {"extensions", media_extensions}}}}},
        {"cover image", desktop::cover_image_dialog(), cover_image},
        {"project location, existing, zh", desktop::project_location_dialog(true, folder.path()),
         {{"kind", "chooseFolder"}, {"title", "选择项目保存位置"}, {"startFolder", folder.path().string()}}},
        {"project location, missing, en", desktop::project_location_dialog(false, missing),
         {{"kind", "chooseFolder"}, {"title", "Choose project location"}}},
        {"video export, zh", desktop::video_export_dialog(true, "/p/exports", "Demo.mp4"),
         {{"kind", "saveFile"},
          {"filter", {{"name", "MP4 视频"}, {"extensions", {"mp4"}}}},
          {"startFolder", "/p/exports"},
          {"fileName", "Demo.mp4"}}},
        {"video export, en", desktop::video_export_dialog(false, "/p/exports", "Demo.mp4"),
         {{"kind", "saveFile"},
          {"filter", {{"name", "MP4 video"}, {"extensions", {"mp4"}}}},
          {"startFolder", "/p/exports"},
          {"fileName", "Demo.mp4"}}},
        {"cover export", desktop::cover_export_dialog("c.png"), cover_export},
        {"cover group export", desktop::cover_group_export_dialog(), cover_group},
    };
    for (const auto& c : cases) EXPECT_EQ(dialog_request_json(c.request), c.expected) << c.name;
}

TEST(FileDialogs, TheCallAwaitsTheServicesAnswer) {
    FakePlatformServices platform;
    // The script holds one answer: the first dialog takes both paths, and the second finds nothing
    // left and yields nullopt.
    platform.dialogs->answer_next(std::vector<fs::path>{"/a", "/b"});
    const auto chosen = MUST(block_on(desktop::show_dialog(desktop::media_import_dialog(false))));
    EXPECT_EQ(chosen, (std::vector<fs::path>{"/a", "/b"}));
    EXPECT_EQ(MUST(block_on(desktop::show_dialog(desktop::cover_image_dialog()))), std::nullopt);
}

// A window system that answers later on a thread of its own, or loses the
// answer (its dialog went away unanswered).
class LateDialogs : public desktop::DialogService {
public:
    explicit LateDialogs(bool lose) : lose_(lose) {}
    // Destroying a std::thread that is still joinable ends the process, so the thread is joined
    // first.
    ~LateDialogs() override {
        if (thread_.joinable()) thread_.join();
    }
    // Returns at once and leaves the answer to the thread. An instance can show only one dialog,
    // because assigning to thread_ while it is joinable would end the process.
    void show(const desktop::DialogRequest&, desktop::DialogDone done) override {
        thread_ = std::thread([done = std::move(done), lose = lose_]() mutable {
            // The pause lets the caller reach its wait, so the answer arrives late and not from
            // within show().
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // When the answer is lost, done is destroyed uncalled along with the lambda, and that
            // is the only sign the waiting caller gets.
            if (!lose) done(std::vector<fs::path>{"/late"});
        });
    }

private:
    bool lose_;
    std::thread thread_;
};

TEST(FileDialogs, ALateAnswerCompletesTheCallAndALostOneDismissesIt) {
    for (const bool lose : {false, true}) {
        desktop::set_dialog_service(std::make_shared<LateDialogs>(lose));
        // In the second round this must return although done is never called.
        const auto chosen = MUST(block_on(desktop::show_dialog(desktop::cover_image_dialog())));
        if (lose) EXPECT_EQ(chosen, std::nullopt);
        else EXPECT_EQ(chosen, (std::vector<fs::path>{"/late"}));
        // Uninstalls the fake so that it does not stay in place after its round. Once the last
        // reference goes, the destructor joins the thread.
        desktop::set_dialog_service(nullptr);
    }
}

}  // namespace
}  // namespace vantrel::testing
