/*
 * Exercises saving, exporting and templating covers through the tools, on a fresh project for each
 * test. Most steps go through call, which adds the project id, while the results are checked in
 * the answer, in project.json or in the exported image. Where a state must not come from a tool,
 * the tests edit the stored JSON directly and let the next call read it. Edits carry the revision
 * read from disk just before.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "base/hash.h"
#include "store/data_directory.h"
#include "tests/support/cover/cover_records.h"
#include "tests/support/json_keys.h"
#include "tests/support/media_probe.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;

// Members are public because the helpers and tests share them; out lies inside the temporary home,
// so exports go away with it.
class CoverTools : public ::testing::Test {
public:
    TempHome home;
    TestProject project;
    fs::path out;

    void SetUp() override {
        MUST(store::ensure_data_directory());
        project = write_editable_test_project(Json::array());
        out = home.root() / "out";
        fs::create_directories(out);
    }
    // Takes the arguments by value, so adding the project id leaves the caller's table of cases
    // unchanged.
    Json with_project(Json arguments) const {
        arguments["projectId"] = project.id;
        return arguments;
    }
    Result<Json> call(const std::string& tool, const Json& arguments) { return call_tool(tool, with_project(arguments)); }
    std::uint64_t revision() const { return read_stored_document(project.folder)["revision"].get<std::uint64_t>(); }
    // For steps that must succeed: it fills in the current revision, so several covers can be set
    // in a row.
    Json set(const Json& cover) { return MUST(call("set_cover", {{"expectedRevision", revision()}, {"cover", cover}})); }
    // Writes members past the tools, so nothing derived from them is added and the revision stays
    // the same.
    void store_members(const Json& members) {
        Json document = read_stored_document(project.folder);
        for (const auto& [key, value] : members.items()) document[key] = value;
        write_text(project.folder / "project.json", to_pretty_json(document));
    }
};

// Each case leaves out or spoils the argument that should be reported. The revision 1.0 is refused
// because it is floating point, and a missing cover is only noticed once the revision is there.
TEST_F(CoverTools, ArgumentsAreReadInOrder) {
    const struct {
        const char* tool;
        Json arguments;
        const char* message;
    } cases[] = {
        {"set_cover", {{"cover", test_cover(1080, 1920)}}, "需要 expectedRevision"},
        {"set_cover", {{"expectedRevision", 1.0}}, "需要 expectedRevision"},
        {"set_cover", {{"expectedRevision", 1u}}, "封面参数无效"},
        {"set_cover_group", {{"group", test_cover_group("1080:1920", {{1080, 1920}})}}, "需要 expectedRevision"},
        {"set_cover_group", {{"expectedRevision", 1u}}, "封面组参数无效"},
        {"save_cover_template", {{"cover", test_cover(1080, 1920)}}, "缺少字段 name"},
        {"save_cover_template", {{"name", "模板"}}, "封面参数无效"},
        {"export_cover", Json::object(), "缺少字段 outputPath"},
        // Without a saved cover there is nothing to export.
        {"export_cover", {{"outputPath", "/tmp/c.png"}}, "封面参数无效"},
        {"export_cover_group", {{"sizes", {"1080:1920"}}, {"outputDirectory", "/tmp"}}, "封面参数无效"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + to_compact_json(c.arguments));
        const auto result = call(c.tool, c.arguments);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(), c.message);
    }
}

TEST_F(CoverTools, SetCoverSavesSizesThatUndoRestores) {
    Json document = set(test_cover(1080, 1920));
    EXPECT_EQ(document["coverGroup"]["activeSize"], "1080:1920");
    document = set(test_cover(1080, 1080));
    // The size set last stands first among the variants and becomes the active one.
    EXPECT_EQ(document["coverGroup"]["variants"].begin().key(), "1080:1080");
    EXPECT_EQ(document["coverGroup"]["activeSize"], "1080:1080");

    // Undo takes back the second size only, and the plain "cover" returns to 1080 × 1920 together
    // with the group.
    document = MUST(call("undo", {{"expectedRevision", revision()}}));
    EXPECT_EQ(document["coverGroup"]["variants"].size(), 1u);
    EXPECT_EQ(document["coverGroup"]["activeSize"], "1080:1920");
    EXPECT_EQ(document["cover"]["height"], 1920u);

    // Widths 1000 to 1006 add seven sizes to the one left by the undo, which fills the group at
    // eight. 720 × 1280 would be the ninth.
    for (std::uint32_t width = 1000; width < 1007; ++width) set(test_cover(width, 1920));
    // The hash covers the whole file, so the refused call may change no byte, the revision
    // included.
    const std::string before = sha256_hex(read_text(project.folder / "project.json"));
    const auto ninth = call("set_cover", {{"expectedRevision", revision()}, {"cover", test_cover(720, 1280)}});
    ASSERT_FALSE(ninth);
    EXPECT_EQ(ninth.error().message(), "封面组需包含 1–8 个尺寸版本");
    EXPECT_EQ(sha256_hex(read_text(project.folder / "project.json")), before);

    const Json group = test_cover_group("720:1280", {{720, 1280}});
    // Setting a group replaces the old one instead of adding to it: eight variants become one, and
    // "cover" follows the active size.
    document = MUST(call("set_cover_group", {{"expectedRevision", revision()}, {"group", group}}));
    EXPECT_EQ(document["coverGroup"]["variants"].size(), 1u);
    EXPECT_EQ(document["cover"]["width"], 720u);
}

TEST_F(CoverTools, ExportCoverRendersTheSavedCover) {
    // The arguments carry no cover: the saved one is drawn, never replaced.
    set(test_cover(1080, 1920));
    const std::string target = (out / "c.png").string();
    // The 400 × 400 cover in the arguments is there to be ignored; the image must measure 1080 ×
    // 1920.
    const Json result = MUST(call("export_cover", {{"outputPath", target}, {"cover", test_cover(400, 400)}}));
    EXPECT_EQ(result["output"], target);
    const Json stream = ffprobe_json(out / "c.png")["streams"][0];
    EXPECT_EQ(stream["width"], 1080);
    EXPECT_EQ(stream["height"], 1920);
    // The first export left its file at this path, and a second one may not overwrite it.
    const auto again = call("export_cover", {{"outputPath", target}});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "目标文件已存在，请选择新文件名");
}

TEST_F(CoverTools, ExportCoverGroupOfALoneCover) {
    // Stored directly, because set_cover would also write a coverGroup and the cover would no
    // longer be alone.
    store_members({{"cover", test_cover(400, 600)}});
    const struct {
        const char* name;
        Json sizes;
        const char* message;  // empty: exported
    } cases[] = {
        {"a single text", "400:600", "导出尺寸无效"},
        {"missing", nullptr, "导出尺寸无效"},
        {"a number among texts", Json::array({"400:600", 3u}), "导出尺寸无效"},
        {"a size of another cover", Json::array({"600:400"}), "导出的封面尺寸不存在"},
        {"the lone cover's size", Json::array({"400:600"}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json arguments = {{"outputDirectory", out.string()}};
        // Null in the table means that the member is left out, not sent as null.
        if (!c.sizes.is_null()) arguments["sizes"] = c.sizes;
        const auto result = call("export_cover_group", arguments);
        // An empty message marks the case that must succeed; it skips the refusal checks below.
        if (!*c.message) {
            ASSERT_TRUE(result) << result.error().full_text();
            EXPECT_EQ(result->at("outputs").size(), 1u);
            EXPECT_TRUE(fs::is_regular_file(result->at("outputs")[0].get<std::string>()));
            continue;
        }
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(), c.message);
    }
    // The size is valid here, so the missing directory is what gets reported.
    const auto no_directory = call("export_cover_group", {{"sizes", {"400:600"}}});
    ASSERT_FALSE(no_directory);
    EXPECT_EQ(no_directory.error().message(), "缺少字段 outputDirectory");
}

TEST_F(CoverTools, TemplateEntriesCarryNoThumbnail) {
    const Json saved = MUST(call("save_cover_template", {{"name", "模板"}, {"cover", test_cover(1080, 1440)}}));
    const fs::path file = home.data_dir() / "cover-templates" / saved["id"].get<std::string>() / "template.json";
    const Json written = MUST(read_json_file(file));
    // The thumbnail goes in first and "last" at the end, with the saved members in between. Json
    // keeps insertion order, so the file has exactly this sequence.
    Json stored = {{"thumbnail", "data:image/png;base64,"}};
    for (const auto& [key, value] : written.items()) stored[key] = value;
    stored["last"] = 1u;
    write_text(file, to_pretty_json(stored));

    const Json listed = MUST(call("list_cover_templates", Json::object()));
    // The saved template is the seventh entry, after six others.
    ASSERT_EQ(listed.size(), 7u);
    const Json& mine = listed[6];
    EXPECT_FALSE(mine.contains("thumbnail"));
    // The last member takes the removed one's place.
    const std::vector<std::string> keys = member_names(mine);
    // Removing the first member moves "last" into its slot, which leaves "cover", formerly next to
    // last, at the end.
    EXPECT_EQ(keys.front(), "last");
    EXPECT_EQ(keys.back(), "cover");
}

}  // namespace
}  // namespace vantrel::tools
