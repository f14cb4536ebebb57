/*
 * Runs the cover operations inside the test process, with fake platform services standing in for
 * the system dialogs. The fixture stores a project with one clip, and args() adds that project's
 * id to the arguments of a call. A test queues the dialog's answer before the operation that opens
 * it, then checks the result, the files written and the record of dialogs shown. Calls that change
 * the project take its current revision, which is read again from the store before such a call.
 */
#include <gtest/gtest.h>

#include "base/base64.h"
#include "desktop/export_file_name.h"
#include "desktop/native_call_command.h"
#include "desktop/native_call_dispatcher.h"
#include "store/project_document.h"
#include "tests/support/cover/cover_records.h"
#include "tests/support/desktop/native_calls.h"
#include "tests/support/desktop/platform_service_fakes.h"
#include "tests/support/media_files.h"
#include "tests/support/media_probe.h"
#include "tests/support/recorded_analytics.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/single_source_project.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Slash, backslash and colon each become a hyphen, so "a/b\c:d" yields "a-b-c-d". A missing name
// is an error and gets no substitute.
TEST(CoverFileName, ProposesTheCleanedNameAndTheSizeAsWritten) {
    const struct {
        const char* name;
        // Held as JSON so that a row can give a whole or a fractional number: 1080 is written
        // "1080" and 1080.5 stays "1080.5", without rounding.
        Json width;
        const char* proposal;
    } cases[] = {
        {"Trip", 1080u, "Trip-封面-1080x1440.png"},
        {"Trip", 1080.5, "Trip-封面-1080.5x1440.png"},
        {"a/b\\c:d", 1080u, "a-b-c-d-封面-1080x1440.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MUST(desktop::proposed_cover_name(Json{{"name", c.name}}, Json{{"width", c.width}, {"height", 1440u}})),
                  c.proposal);
    EXPECT_EQ(desktop::proposed_cover_name(Json::object(), test_cover(1080, 1440)).error().message(), "缺少字段 name");
}

// A project made from a lavfi clip, and a folder outside the data directory.
class CoverOperations : public ::testing::Test {
protected:
    // Comes first, so the temporary home exists before the project is stored and is removed after
    // the members declared below it.
    TempHome home_;
    TempDir out_;
    FakePlatformServices platform_;
    std::string id_;

    void SetUp() override {
        const fs::path clip = make_video_clip(out_.path() / "clip.mp4", {.size = "320x240"});
        id_ = single_source_project(imported_clip_asset(clip, 2.0));
    }
    // Takes the members by value and sets the top-level id last, so a case cannot choose another
    // project. An id nested deeper, as in a background, is untouched.
    Json args(Json members) const {
        members["id"] = id_;
        return members;
    }
    // Reads the stored document on each use. A number kept from before a save could be out of date
    // by the next call.
    std::uint64_t revision() const { return MUST(store::read_project_document(id_))["revision"].get<std::uint64_t>(); }
};

TEST_F(CoverOperations, RefusalsComeBeforeAnyDialog) {
    // Some rows carry two faults to fix the order of the checks: with revision -1 and seconds as
    // text, the revision is reported. Types count as well: revision 3.0 is refused for not being
    // an integer, sizes must be texts, and "Frame" with a capital is no known kind.
    const struct {
        const char* operation;
        Json members;
        const char* message;
    } cases[] = {
        {"exportCover", {{"cover", test_cover(1080, 1440, {{"color", "red"}})}}, "标题颜色无效"},
        {"exportCoverGroup", {{"group", Json::object()}, {"sizes", {"1080:1440"}}}, "封面组参数无效"},
        {"exportCoverGroup", {{"group", test_cover_group("1080:1440", {{1080, 1440}})}, {"sizes", {1u}}},
         "导出尺寸无效"},
        {"exportCoverGroup", {{"group", test_cover_group("1080:1440", {{1080, 1440}})}}, "导出尺寸无效"},
        {"captureCoverFrame", {{"revision", 3u}, {"seconds", "3"}}, "选帧时间无效"},
        {"captureCoverFrame", {{"revision", -1}, {"seconds", "3"}}, "版本无效"},
        {"saveCover", {{"revision", 3.0}, {"cover", test_cover(1080, 1440)}}, "版本无效"},
        {"saveCoverGroup", {{"group", test_cover_group("1080:1440", {{1080, 1440}})}}, "版本无效"},
        {"saveCoverTemplate", {{"cover", test_cover(1080, 1440)}}, "缺少字段 name"},
        {"coverBackground", {{"background", {{"kind", "Frame"}}}}, "封面背景无效"},
        {"previewCover", {{"cover", nullptr}}, "封面参数无效"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + to_compact_json(c.members));
        EXPECT_EQ(native_call_failure(c.operation, args(c.members)), c.message);
    }
    // One check after the loop covers all rows, since the fake collects the dialogs of every call
    // made in this test.
    EXPECT_TRUE(platform_.dialogs->shown().empty());
}

TEST_F(CoverOperations, PreviewsAndFramesAnswerPictures) {
    const Json preview = native_call_value("previewCover", args({{"cover", test_cover(720, 1280)}}));
    EXPECT_EQ(preview["mimeType"], "image/png");
    // The picture arrives as base64 text, while png_size reads a file, so the bytes are decoded
    // and written out first.
    write_text(out_.path() / "preview.png", MUST(base64_decode(preview["data"].get<std::string>())));
    EXPECT_EQ(png_size(out_.path() / "preview.png"), std::make_pair(720, 1280));

    const Json background =
        native_call_value("coverBackground", args({{"background", {{"kind", "builtin"}, {"id", "travel"}}}}));
    EXPECT_EQ(background["mimeType"], "image/png");
    EXPECT_TRUE(json_values_equal(background["width"], Json(1086.0)));

    // The current revision is needed here because capturing a frame checks it, as the refusals
    // above show.
    const Json frame = native_call_value("captureCoverFrame", args({{"revision", revision()}, {"seconds", 1u}}));
    EXPECT_EQ(frame["kind"], "frame");
    EXPECT_TRUE(json_values_equal(frame["seconds"], Json(1.0)));
}

TEST_F(CoverOperations, ExportCoverWritesTheChosenFileAndCountsTheFeature) {
    testing::RecordedAnalytics analytics;
    // Passes the complete call, operation name and arguments, to the native call entry point
    // together with the real dispatcher, so the analytics events around the operation can be
    // observed.
    const auto run = [&](const Json& members) {
        return MUST(block_on(desktop::run_native_call(Json{{"operation", "exportCover"}, {"args", args(members)}},
                                                      desktop::dispatch_native_call_operation)));
    };
    const Json cover = test_cover(1080, 1440);
    // No answer is queued, so the dialog counts as dismissed: the result is null, and the feature
    // is recorded as started and then cancelled.
    EXPECT_EQ(run({{"cover", cover}}), Json());
    EXPECT_EQ(analytics.params_of("feature_used"), (std::vector<Json>{{{"feature", "cover_export"}, {"status", "started"}},
                                                                     {{"feature", "cover_export"}, {"status", "cancelled"}}}));
    ASSERT_EQ(platform_.dialogs->shown().size(), 1u);
    // The proposed name joins the project's name and the cover's size, here "Media" with 1080 by
    // 1440.
    EXPECT_EQ(platform_.dialogs->shown()[0], (Json{{"kind", "saveFile"},
                                                   {"filter", {{"name", "PNG 封面"}, {"extensions", {"png"}}}},
                                                   {"fileName", "Media-封面-1080x1440.png"}}));

    const fs::path target = out_.path() / "cover.png";
    platform_.dialogs->answer_next(std::vector<fs::path>{target});
    EXPECT_EQ(run({{"cover", cover}}), (Json{{"output", target.string()}}));
    EXPECT_EQ(png_size(target), std::make_pair(1080, 1440));
    // Chosen again, the file is there: the dialog confirmed replacing it.
    platform_.dialogs->answer_next(std::vector<fs::path>{target});
    EXPECT_EQ(run({{"cover", test_cover(720, 1280)}}), (Json{{"output", target.string()}}));
    // The second export used a different size on purpose: reading 720 by 1280 from the same path
    // proves that the old picture was replaced.
    EXPECT_EQ(png_size(target), std::make_pair(720, 1280));
}

TEST_F(CoverOperations, SavedSizesExportAsAGroupAndTemplatesAreListed) {
    Json document = native_call_value("saveCover", args({{"revision", revision()}, {"cover", test_cover(1080, 1440)}}));
    // Saving a single cover also creates a group, with that cover's size as the active one.
    EXPECT_EQ(document["coverGroup"]["activeSize"], "1080:1440");
    const Json group = test_cover_group("1080:1920", {{1080, 1440}, {1080, 1920}});
    document = native_call_value("saveCoverGroup", args({{"revision", revision()}, {"group", group}}));
    // The reverse holds too: saving a group makes the member of its active size the project's
    // cover, so 1080:1920 gives a height of 1920.
    EXPECT_EQ(document["cover"]["height"], 1920u);

    platform_.dialogs->answer_next(std::vector<fs::path>{out_.path()});
    const Json exported =
        native_call_value("exportCoverGroup", args({{"group", group}, {"sizes", {"1080:1920", "1080:1440"}}}));
    // The files land in a folder created below the chosen one, each named after its size, with the
    // colon of "1080:1920" turned into "x".
    const fs::path folder = exported["output"].get<std::string>();
    // The temporary directory may itself be reached through a link, so the resolved path is
    // compared.
    EXPECT_EQ(folder.parent_path(), fs::canonical(out_.path()));
    EXPECT_EQ(png_size(folder / "1080x1920.png"), std::make_pair(1080, 1920));
    EXPECT_EQ(png_size(folder / "1080x1440.png"), std::make_pair(1080, 1440));
    EXPECT_EQ(platform_.dialogs->shown().back(), (Json{{"kind", "chooseFolder"}, {"title", "选择封面导出目录"}}));

    native_call_value("saveCoverTemplate", args({{"name", "先存的"}, {"cover", test_cover(1080, 1440)}}));
    const Json saved = native_call_value("saveCoverTemplate", args({{"name", "后存的"}, {"cover", test_cover(1080, 1440)}}));
    const Json listed = native_call_value("coverTemplates", args(Json::object()));
    // Eight entries are six that were there without saving plus the two saved here. The later one
    // sits at index 6 and the earlier at 7, so saved templates come after the others, newest
    // first.
    ASSERT_EQ(listed.size(), 8u);
    EXPECT_EQ(listed[6]["id"], saved["id"]);
    EXPECT_EQ(listed[7]["name"], "先存的");
}

TEST_F(CoverOperations, ImportCoverImageTakesThePictureTheChosenLinkNames) {
    // The revision is invalid, yet the answer is null: with no file chosen the operation ends
    // before it looks at the revision.
    EXPECT_EQ(native_call_value("importCoverImage", args({{"revision", "x"}})), Json());
    const fs::path picture = make_image(out_.path() / "photo.png");
    fs::create_symlink(picture, out_.path() / "link.png");
    platform_.dialogs->answer_next(std::vector<fs::path>{out_.path() / "link.png"});
    // The same arguments fail once a file is chosen, which places the revision check after the
    // dialog.
    EXPECT_EQ(native_call_failure("importCoverImage", args({{"revision", "x"}})), "版本无效");

    platform_.dialogs->answer_next(std::vector<fs::path>{out_.path() / "link.png"});
    const Json imported = native_call_value("importCoverImage", args({{"revision", revision()}}));
    // The asset records the file the link points to, so it does not depend on the link staying in
    // place.
    EXPECT_EQ(imported["asset"]["path"], fs::canonical(picture).string());
    EXPECT_EQ(imported["asset"]["kind"], "image");
    EXPECT_EQ(imported["project"]["assets"].back(), imported["asset"]);
    // Entry 0 is the dialog from the dismissed call at the start; it is recorded even though
    // nothing was chosen.
    EXPECT_EQ(platform_.dialogs->shown()[0],
              (Json{{"kind", "openFile"}, {"filter", {{"name", "封面图片"}, {"extensions", {"png", "jpg", "jpeg", "webp"}}}}}));

    // The revision is valid this time, so the failure comes from the path itself, with the
    // system's own message.
    platform_.dialogs->answer_next(std::vector<fs::path>{out_.path() / "missing.png"});
    EXPECT_EQ(native_call_failure("importCoverImage", args({{"revision", revision()}})), "No such file or directory");
}

}  // namespace
}  // namespace vantrel::testing
