/*
 * Runs cover exports against real files in a temporary home: one PNG to a chosen path, a group of
 * sizes into a new folder, and the last step that puts finished bytes in place. The fixture stores
 * a project whose only asset lies in out/, the same folder the exports go to, so one listing of
 * that folder shows both a damaged source and a leftover file. Refusals are matched by their exact
 * message, since several rules can apply to one target and the message tells which one answered.
 * After a refusal the tests also look at the disk, because an error alone does not prove that
 * nothing was written.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cover/cover_export.h"
#include "store/data_directory.h"
#include "tests/support/cover/cover_records.h"
#include "tests/support/media_files.h"
#include "tests/support/media_probe.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::cover {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;

// Sorted because directory_iterator gives entries in no fixed order; the expected lists in the
// tests must be written in sorted order too. Entries are named, not followed, so links and folders
// count as well.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A project whose one asset is the picture out/photo.png; exports go to out/.
class CoverExport : public ::testing::Test {
public:
    // Declared first, so it is built before the members whose paths lie inside it and destroyed
    // after them.
    TempHome home;
    TestProject project;
    fs::path out;
    fs::path photo;

    // The data directory has to exist before a project is stored, and the picture is made before
    // the project so that the asset record can carry its real absolute path.
    void SetUp() override {
        MUST(store::ensure_data_directory());
        out = home.root() / "out";
        fs::create_directories(out);
        photo = make_image(out / "photo.png");
        project = write_test_project(Json::array({image_asset("photo", photo.string())}));
    }
    // Hands back the Result unopened, so the same helper serves tests that expect success and
    // tests that expect a refusal. The defaults are the careful choice: no replacing, and a valid
    // 400 by 600 cover.
    Result<Json> export_to(const std::string& target, bool replace = false, const Json& cover = test_cover(400, 600)) {
        return export_cover(project.id, cover, target, replace);
    }
    // Edits the stored JSON directly instead of going through a save, so only the name changes and
    // the revision stays as it was.
    void rename_project(const std::string& name) {
        Json document = read_stored_document(project.folder);
        document["name"] = name;
        write_text(project.folder / "project.json", to_pretty_json(document));
    }
};

TEST_F(CoverExport, WritesANewPngOnlyOnce) {
    const Json result = MUST(export_to((out / "c.png").string()));
    // Compared as a whole object, so an extra member in the result would fail here.
    EXPECT_EQ(result, (Json{{"output", (out / "c.png").string()}}));
    EXPECT_EQ(png_size(out / "c.png"), std::make_pair(400, 600));
    const std::string first = read_text(out / "c.png");

    // The second cover has its sides swapped, so an overwrite that slipped through would change
    // the bytes read below.
    const auto again = export_to((out / "c.png").string(), false, test_cover(600, 400));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "目标文件已存在，请选择新文件名");
    EXPECT_EQ(read_text(out / "c.png"), first);

    // Allowed to replace, the file takes the new cover; the result names the
    // folder resolved through its links.
    fs::create_directory_symlink(out, home.root() / "link");
    // The target goes through the link, yet the expected output names out/ itself.
    const Json replaced = MUST(export_to((home.root() / "link" / "c.png").string(), true, test_cover(600, 400)));
    EXPECT_EQ(replaced["output"], (out / "c.png").string());
    EXPECT_EQ(png_size(out / "c.png"), std::make_pair(600, 400));
    // The exact listing also shows that replacing left no temporary file beside the target.
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"c.png", "photo.png"}));
}

TEST_F(CoverExport, RefusesTargetsInOrder) {
    // This link lies in out/ but leads into the data directory, so a check on the path's text
    // alone would let the target pass.
    fs::create_directory_symlink(home.data_dir() / "projects", out / "into-data");
    fs::create_directory(out / "folder.png");
    // The link leads to the asset, yet the row for it expects the message about an existing file
    // and not the one about the asset: the last part of the target is judged as the link it is.
    fs::create_symlink(out / "photo.png", out / "photo-link.png");
    const std::string o = out.string();
    // One row per refusal. Rows that leave out the cover get the valid one, so their error can
    // only come from the target. The strings with a NUL are given their length, 7 for "/a\0.png"
    // and 9 for "/x\0/a.png", because a std::string built from the bare literal would end at the
    // NUL and the row would test a different path. Rows with replace set to true show that
    // permission to replace does not lift the rule they test.
    const struct {
        const char* name;
        std::string target;
        bool replace;
        const char* message;  // empty: the file system's own message
        Json cover = test_cover(400, 600);
    } cases[] = {
        {"empty", "", false, "封面需导出到绝对路径的 PNG 文件"},
        {"relative", "out/c.png", false, "封面需导出到绝对路径的 PNG 文件"},
        {"capital extension", o + "/c.PNG", false, "封面需导出到绝对路径的 PNG 文件"},
        {"another extension", o + "/c.jpg", false, "封面需导出到绝对路径的 PNG 文件"},
        {"only an extension", o + "/.png", false, "封面需导出到绝对路径的 PNG 文件"},
        // The system would stop at the NUL and write out/a.
        {"NUL inside", o + std::string("/a\0.png", 7), false, "封面需导出到绝对路径的 PNG 文件"},
        {"NUL in the folder", o + std::string("/x\0/a.png", 9), false, "封面需导出到绝对路径的 PNG 文件"},
        {"missing folder", o + "/missing/c.png", false, ""},
        {"the asset's own file", o + "/photo.png", true, "不能覆盖项目中的原始素材"},
        {"the asset's file through a link in the folder", (home.root() / "link-to-out" / "photo.png").string(), true,
         "不能覆盖项目中的原始素材"},
        {"inside the data directory", (home.data_dir() / "c.png").string(), false,
         "请选择项目数据目录之外的导出位置"},
        {"into the data directory through a link", o + "/into-data/c.png", false,
         "请选择项目数据目录之外的导出位置"},
        {"a folder is there", o + "/folder.png", true, "目标文件已存在，请选择新文件名"},
        {"a link is there", o + "/photo-link.png", true, "目标文件已存在，请选择新文件名"},
        {"an invalid cover is found last", o + "/new.png", false, "标题字号无效",
         test_cover(400, 600, {{"fontSize", 400u}})},
    };
    // The table above only holds this path as text, so the link is needed just before the loop. It
    // stands outside out/ and therefore does not appear in the listing.
    fs::create_directory_symlink(out, home.root() / "link-to-out");
    // Taken after the links and the folder are in place, so whatever differs later was caused by
    // an export.
    const std::vector<std::string> before = names_in(out);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = export_to(c.target, c.replace, c.cover);
        ASSERT_FALSE(result);
        // An empty message in the row stands for the system's text for ENOENT, which is what a
        // missing folder gives.
        EXPECT_EQ(result.error().message(), *c.message ? c.message : "No such file or directory");
        EXPECT_EQ(names_in(out), before);
    }
    EXPECT_FALSE(fs::exists(out / "a"));
}

// Calls the last step directly with a stat taken earlier, which replays a change made during an
// export without depending on timing.
TEST_F(CoverExport, ATargetThatChangedMeanwhileKeepsItsNewContent) {
    write_text(out / "c.png", "old");
    // The word struct is needed because stat is also the name of a function.
    const struct stat before = MUST(media::stat_without_following(out / "c.png"));
    // The text grows from 3 to 25 bytes, so the file differs in size even if both writes fall on
    // the same timestamp.
    write_text(out / "c.png", "rewritten by someone else");
    const auto committed = finish_cover_export("png bytes", out, out / "c.png", media::expected_target_of(before));
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.error().message(), "导出期间目标文件发生变化，请重新保存");
    EXPECT_EQ(read_text(out / "c.png"), "rewritten by someone else");
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"c.png", "photo.png"}));

    fs::remove(out / "c.png");
    // The same expectation against a path that is now empty: a vanished target has its own
    // message, and the listing below shows that it is not created again.
    const auto moved = finish_cover_export("png bytes", out, out / "c.png", media::expected_target_of(before));
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().message(), "导出期间目标文件被移动，请重新保存");
    EXPECT_EQ(names_in(out), std::vector<std::string>{"photo.png"});
}

TEST_F(CoverExport, GroupWritesEachSizeIntoOneNewFolder) {
    rename_project("a/b\\c:d");
    // The group holds three sizes but only two are asked for, so a 720x1280.png in the folder
    // would mean the selection was ignored.
    const Json group = test_cover_group("1080:1920", {{1080, 1920}, {1080, 1440}, {720, 1280}});
    const Json result = MUST(export_cover_group(project.id, group, {"1080:1440", "1080:1920"}, out.string()));
    const fs::path folder = result["output"].get<std::string>();
    EXPECT_EQ(folder.parent_path(), out);
    const std::string name = folder.filename().string();
    EXPECT_TRUE(name.starts_with("a-b-c-d-封面-")) << name;
    // Both sides count bytes, so the Chinese characters weigh the same on each. The prefix is 8 +
    // 6 + 1 = 15 bytes, and the full name must be 23, which leaves 8 for the suffix.
    EXPECT_EQ(name.size(), std::string("a-b-c-d-封面-").size() + 8);
    EXPECT_EQ(result["outputs"], (Json{(folder / "1080x1440.png").string(), (folder / "1080x1920.png").string()}));
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"1080x1440.png", "1080x1920.png"}));
    EXPECT_EQ(png_size(folder / "1080x1440.png"), std::make_pair(1080, 1440));
    EXPECT_EQ(png_size(folder / "1080x1920.png"), std::make_pair(1080, 1920));
}

// Each row must leave out/ exactly as it was, including the row that fails only after another size
// has been asked for.
TEST_F(CoverExport, GroupFailuresLeaveNothingBehind) {
    Json group = test_cover_group("1080:1920", {{1080, 1920}, {1080, 1440}});
    // Only the 1080:1920 variant is broken, and the row asks for 1080:1440 first. The valid size
    // therefore comes before the failing one, and nothing of it may remain.
    Json second_fails = group;
    second_fails["variants"]["1080:1920"]["background"] = {{"kind", "builtin"}, {"id", "sunset"}};
    fs::create_directory_symlink(home.data_dir(), out / "data-link");
    // None of these sizes is in the group, yet the row expects the message about the selection, so
    // the limit on the number is applied before the sizes are looked up.
    const std::vector<std::string> nine{"1:1", "2:2", "3:3", "4:4", "5:5", "6:6", "7:7", "8:8", "9:9"};
    const struct {
        const char* name;
        Json group;
        std::vector<std::string> sizes;
        std::string directory;
        const char* message;
    } cases[] = {
        {"the second size fails", second_fails, {"1080:1440", "1080:1920"}, out.string(), "内置模板画面不存在"},
        {"an invalid group", Json::object(), {"1080:1440"}, out.string(), "封面组参数无效"},
        {"no sizes", group, {}, out.string(), "请选择要导出的封面尺寸"},
        {"nine sizes", group, nine, out.string(), "请选择要导出的封面尺寸"},
        {"a size the group lacks", group, {"1080:1440", "720:1280"}, out.string(), "导出的封面尺寸不存在"},
        {"a size twice", group, {"1080:1440", "1080:1440"}, out.string(), "导出的封面尺寸重复"},
        {"relative directory", group, {"1080:1440"}, "out", "请选择有效的绝对导出目录"},
        {"missing directory", group, {"1080:1440"}, (out / "missing").string(), "请选择有效的绝对导出目录"},
        {"a file as directory", group, {"1080:1440"}, (out / "photo.png").string(), "请选择有效的绝对导出目录"},
        // The system would stop at the NUL and write into out itself.
        {"NUL in the directory", group, {"1080:1440"}, out.string() + std::string("\0x", 2),
         "请选择有效的绝对导出目录"},
        {"the data directory through a link", group, {"1080:1440"}, (out / "data-link").string(),
         "请选择项目数据目录之外的导出位置"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = export_cover_group(project.id, c.group, c.sizes, c.directory);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(), c.message);
        // data-link is part of the setup and belongs in the list; a new export folder or a partial
        // file would add a name.
        EXPECT_EQ(names_in(out), (std::vector<std::string>{"data-link", "photo.png"}));
    }
}

}  // namespace
}  // namespace vantrel::cover
