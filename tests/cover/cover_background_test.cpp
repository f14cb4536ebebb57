/*
 * Resolves the kinds of cover background to bytes, a MIME type and a size, and checks which fault
 * is reported first when several checks could fail. A test arranges files and records on disk and
 * then resolves, which reads the project document afresh each time. Frames are decoded to learn
 * their size, whereas image assets and library templates take the size from their record and pass
 * the file's bytes on undecoded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "base/files.h"
#include "cover/cover_background.h"
#include "cover/cover_record.h"
#include "store/project_document.h"
#include "tests/support/media_files.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::cover {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;

constexpr const char* kFrameId = "6f1d2c3b-4a5e-4f60-8a7b-9c0d1e2f3a4b";
constexpr const char* kTemplateId = "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d";
// 32 × 1,048,576 = 33,554,432 bytes. A file of exactly this size still passes.
constexpr std::uint64_t kLimit = std::uint64_t{32} << 20;

// A file of `size` bytes that takes no space: the limit is read from the
// metadata, and a passing file is read whole.
fs::path sparse_file(const fs::path& path, std::uint64_t size) {
    // resize_file needs an existing file, so an empty one is written first. That also empties an
    // earlier file at the same path.
    write_text(path, "");
    fs::resize_file(path, size);
    return path;
}

class CoverBackground : public ::testing::Test {
public:
    TempHome home;
    TestProject project;
    fs::path media;

    // The temporary home is a member and so exists before the project is written. The project
    // starts without assets, and the tests add what they need.
    void SetUp() override {
        project = write_test_project(Json::array());
        media = project.folder / "media";
        fs::create_directories(media);
    }

    // Stores an image asset "bg" whose file is `file`, with the record's size.
    void store_image(const fs::path& file, Json width = 640u, Json height = 480u, std::string kind = "image") {
        Json asset = image_asset("bg", file.string());
        // Width and height stay JSON values up to here, so a case can store a text or a negative
        // number in the record.
        asset["kind"] = kind;
        asset["width"] = width;
        asset["height"] = height;
        // This sets the whole asset list, so "bg" is the one asset afterwards and nothing from an
        // earlier call remains.
        set_test_project_assets(project, Json::array({asset}));
    }

    Result<ResolvedBackground> resolve(const Background& background) {
        const Json document = MUST(store::read_project_document(project.id));
        return resolve_cover_background(project.id, document, background);
    }

    // Gives a placeholder text on success, so a background that was wrongly accepted shows up as a
    // readable mismatch and not as a crash on a missing error.
    std::string failure(const Background& background) {
        const auto resolved = resolve(background);
        return resolved ? std::string("(resolved)") : resolved.error().message();
    }

    fs::path template_folder() { return home.data_dir() / "cover-templates" / kTemplateId; }
    // Writes the record as given, with no checks and no picture, so tests can store broken
    // records. The folder has to exist before the file is written into it.
    void store_template(const Json& record) {
        fs::create_directories(template_folder());
        MUST(write_json_atomically(template_folder() / "template.json", record));
    }
};

TEST_F(CoverBackground, BuiltInPicturesByExactId) {
    const ResolvedBackground travel = MUST(resolve(BuiltinBackground{"travel"}));
    EXPECT_EQ(travel.mime_type, "image/png");
    EXPECT_EQ(travel.width, 1086);
    EXPECT_EQ(travel.height, 1448);
    // The hex escape ends at 89 because P is not a hex digit; a letter from A to F there would be
    // read as part of the number.
    EXPECT_TRUE(travel.bytes.starts_with("\x89PNG"));
    EXPECT_EQ(MUST(resolve(BuiltinBackground{"lifestyle"})).width, 1086);
    // Neither case nor a trailing space is forgiven.
    for (const char* id : {"Travel", "LIFESTYLE", "", "travel "})
        EXPECT_EQ(failure(BuiltinBackground{id}), "内置模板画面不存在") << id;
}

TEST_F(CoverBackground, FramesAreCheckedBeforeTheFileIsLookedAt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        FrameBackground frame;
        const char* message;
    };
    // No frame file exists: every check below runs before the file is looked for.
    const Case cases[] = {
        {{"not-a-uuid", 1, 3}, "无效的项目或任务 ID"},
        {{"../x", 1, 3}, "无效的项目或任务 ID"},
        {{kFrameId, -1, 3}, "选帧记录无效"},
        {{kFrameId, nan, 3}, "选帧记录无效"},
        {{kFrameId, infinity, 3}, "选帧记录无效"},
        {{kFrameId, 1, 0}, "选帧记录无效"},
        {{kFrameId, -0.0, 3}, "封面选帧不存在，请重新选帧"},
        {{kFrameId, 0, 1}, "封面选帧不存在，请重新选帧"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.id + " " + std::to_string(c.frame.seconds) + " " + std::to_string(c.frame.revision));
        EXPECT_EQ(failure(c.frame), c.message);
    }
}

TEST_F(CoverBackground, FramesAreDecodedForTheirSize) {
    // The file name holds the frame id alone; the seconds and the revision given below play no
    // part in finding it.
    const fs::path frame = project.folder / (std::string("cover-frame-") + kFrameId + ".png");
    make_image(frame, "testsrc=size=320x180");
    const ResolvedBackground resolved = MUST(resolve(FrameBackground{kFrameId, 2.5, 7}));
    EXPECT_EQ(resolved.mime_type, "image/png");
    EXPECT_EQ(resolved.width, 320);
    EXPECT_EQ(resolved.height, 180);
    // Decoding serves to learn the size, and the file's own bytes are what is handed on.
    EXPECT_EQ(resolved.bytes, MUST(read_file_bytes(frame)));

    write_text(frame, "not a picture");
    // The wording for an undecodable picture is left open here; what matters is that it does not
    // resolve.
    EXPECT_NE(failure(FrameBackground{kFrameId, 2.5, 7}), "(resolved)");
    fs::remove(frame);
    EXPECT_EQ(failure(FrameBackground{kFrameId, 2.5, 7}), "封面选帧不存在，请重新选帧");
}

TEST_F(CoverBackground, ImageAssetsByExtensionAndRecordedSize) {
    struct Case {
        const char* file_name;
        const char* mime_type;  // null: refused for its extension
    };
    // Upper and lower case are treated alike, and the last extension decides, so "i.png.txt" is
    // refused. A file called just ".png" has no extension by the rules of std::filesystem.
    const Case cases[] = {
        {"a.png", "image/png"},   {"b.PNG", "image/png"},  {"c.jpg", "image/jpeg"}, {"d.JPEG", "image/jpeg"},
        {"e.webp", "image/webp"}, {"f.WebP", "image/webp"}, {"g.gif", nullptr},      {"h", nullptr},
        {"i.png.txt", nullptr},   {".png", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_name);
        const fs::path file = media / c.file_name;
        write_text(file, "picture bytes, never decoded");
        // The recorded size is passed on as it is, fraction included: 1080.5 must not be rounded.
        store_image(file, 1920u, 1080.5);
        const auto resolved = resolve(AssetBackground{"bg"});
        if (!c.mime_type) {
            // Resolving again is harmless, since it changes nothing on disk, and it yields the
            // message to compare.
            EXPECT_EQ(failure(AssetBackground{"bg"}), "封面背景支持 PNG、JPEG 或 WebP");
            continue;
        }
        ASSERT_TRUE(resolved) << resolved.error().message();
        EXPECT_EQ(resolved->mime_type, c.mime_type);
        EXPECT_EQ(resolved->bytes, "picture bytes, never decoded");
        EXPECT_EQ(resolved->width, 1920);
        EXPECT_EQ(resolved->height, 1080.5);
    }
}

TEST_F(CoverBackground, ImageAssetFailuresInOrder) {
    const fs::path png = media / "p.png";
    write_text(png, "x");
    // Overwrites one member of a valid asset, so that member is the fault under test.
    const auto store_png_with = [&](const char* member, const Json& value) {
        Json asset = image_asset("bg", png.string());
        asset[member] = value;
        set_test_project_assets(project, Json::array({asset}));
    };
    // Removes a member altogether, which has to be told apart from a member with a wrong value.
    const auto store_png_without = [&](const char* member) {
        Json asset = image_asset("bg", png.string());
        asset.erase(member);
        set_test_project_assets(project, Json::array({asset}));
    };
    struct Case {
        const char* name;
        // The functions capture the test's locals by reference, so they may run only while this
        // test body is active, as the loop below does.
        std::function<void()> arrange;
        const char* message;
    };
    // The order of the checks shows in the combined cases. The oversized big.gif is reported for
    // its size, so the size is checked before the extension. A width that is missing or a text is
    // an invalid number, while 0 and −1 are numbers and fail later as an invalid size. A missing
    // file passes on the system's own error text.
    const std::vector<Case> cases = {
        {"no such asset", [&] { set_test_project_assets(project, Json::array()); }, "素材不存在"},
        {"a video", [&] { store_image(png, 640u, 480u, "video"); }, "封面背景需要图片素材"},
        {"no kind", [&] { store_png_without("kind"); }, "封面背景需要图片素材"},
        {"path not a text", [&] { store_png_with("path", 3u); }, "缺少字段 path"},
        {"no path", [&] { store_png_without("path"); }, "缺少字段 path"},
        {"missing file", [&] { store_image(media / "gone.png"); }, "No such file or directory"},
        {"too large before its extension",
         [&] { store_image(sparse_file(media / "big.gif", kLimit + 1)); }, "背景图片超过 32 MB"},
        {"width missing", [&] { store_png_without("width"); }, "无效数值 width"},
        {"height a text", [&] { store_image(png, 640u, "480"); }, "无效数值 height"},
        {"width 0", [&] { store_image(png, 0u, 480u); }, "背景图片尺寸无效"},
        {"height negative", [&] { store_image(png, 640u, -1); }, "背景图片尺寸无效"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(failure(AssetBackground{"bg"}), c.message);
    }
}

TEST_F(CoverBackground, TheSizeLimitIsExactly32MiB) {
    // The file passes at the limit itself and is then read whole, so this test holds 32 MiB in
    // memory for a moment.
    store_image(sparse_file(media / "limit.png", kLimit));
    const ResolvedBackground resolved = MUST(resolve(AssetBackground{"bg"}));
    EXPECT_EQ(resolved.bytes.size(), kLimit);
    store_image(sparse_file(media / "over.png", kLimit + 1));
    EXPECT_EQ(failure(AssetBackground{"bg"}), "背景图片超过 32 MB");
}

TEST_F(CoverBackground, LibraryPicturesWithTheirExactExtension) {
    for (const auto& [extension, mime_type] :
         std::vector<std::pair<std::string, std::string>>{{"png", "image/png"}, {"jpg", "image/jpeg"},
                                                          {"jpeg", "image/jpeg"}, {"webp", "image/webp"}}) {
        SCOPED_TRACE(extension);
        // One size is stored as an integer and the other as a floating-point number, and both are
        // accepted.
        store_template({{"backgroundExt", extension}, {"backgroundWidth", 1086u}, {"backgroundHeight", 1448.0}});
        write_text(template_folder() / ("background." + extension), "kept bytes");
        const ResolvedBackground resolved = MUST(resolve(LibraryBackground{kTemplateId}));
        EXPECT_EQ(resolved.mime_type, mime_type);
        EXPECT_EQ(resolved.bytes, "kept bytes");
        EXPECT_EQ(resolved.width, 1086);
        EXPECT_EQ(resolved.height, 1448);
    }
}

TEST_F(CoverBackground, LibraryFailuresInOrder) {
    // The id is not a UUID, so it is refused before a folder is looked up. The valid id below gets
    // further and fails because no record has been stored yet.
    EXPECT_EQ(failure(LibraryBackground{"cover-templates"}), "无效的项目或任务 ID");
    EXPECT_EQ(failure(LibraryBackground{kTemplateId}), "No such file or directory");
    struct Case {
        const char* name;
        Json record;
        std::uint64_t picture_size;
        const char* message;
    };
    // Unlike asset files, templates need the extension in lower case, so "PNG" is refused. The
    // case without a width uses a picture of exactly the limit: it passes the size check and fails
    // at the width, which shows that the file size is checked before the recorded dimensions.
    const Case cases[] = {
        {"no extension", {{"backgroundWidth", 1u}, {"backgroundHeight", 1u}}, 1, "缺少字段 backgroundExt"},
        {"capital extension", {{"backgroundExt", "PNG"}}, 1, "模板背景格式无效"},
        {"gif", {{"backgroundExt", "gif"}}, 1, "模板背景格式无效"},
        {"picture too large", {{"backgroundExt", "png"}}, kLimit + 1, "模板背景超过 32 MB"},
        {"no width", {{"backgroundExt", "png"}, {"backgroundHeight", 1u}}, kLimit, "无效数值 backgroundWidth"},
        {"zero height", {{"backgroundExt", "png"}, {"backgroundWidth", 1u}, {"backgroundHeight", 0u}}, 1,
         "背景图片尺寸无效"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_template(c.record);
        // Removing a file that is not there is no error, so the first pass works as well.
        fs::remove(template_folder() / "background.png");
        sparse_file(template_folder() / "background.png", c.picture_size);
        EXPECT_EQ(failure(LibraryBackground{kTemplateId}), c.message);
    }
    // background.png from the last case is still in the folder, but the record now names webp. The
    // refusal shows that the record picks the file and no other picture is tried.
    store_template({{"backgroundExt", "webp"}, {"backgroundWidth", 1u}, {"backgroundHeight", 1u}});
    EXPECT_EQ(failure(LibraryBackground{kTemplateId}), "No such file or directory");
}

}  // namespace
}  // namespace vantrel::cover
