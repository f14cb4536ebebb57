/*
 * Covers the template library: listing the six built-in templates, saving a cover as a personal
 * one and listing the two kinds together. A personal template is a folder named by its UUID that
 * holds template.json and, if the cover has a background, a copy of the picture. The tests save
 * through save_cover_template or plant files by hand, then check both the returned records and
 * what lies on disk. Refused saves must leave nothing behind, and a single unreadable template
 * makes the whole listing fail.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "base/uuid.h"
#include "cover/cover_templates.h"
#include "cover/cover_validation.h"
#include "store/data_directory.h"
#include "tests/support/cover/cover_records.h"
#include "tests/support/json_keys.h"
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

class CoverTemplates : public ::testing::Test {
public:
    TempHome home;
    TestProject project;

    void SetUp() override {
        MUST(store::ensure_data_directory());
        project = write_test_project(Json::array());
    }
    fs::path templates() const { return home.data_dir() / "cover-templates"; }
    std::vector<std::string> personal_ids() {
        const Json listed = MUST(list_cover_templates(project.id));
        std::vector<std::string> ids;
        // The six built-in templates come first, so personal ones start at index 6.
        for (std::size_t i = 6; i < listed.size(); ++i) ids.push_back(listed[i]["id"].get<std::string>());
        return ids;
    }
    // Writes the record directly, without the checks and added members of save_cover_template.
    // That allows records which saving would not produce, such as one without a date.
    void write_template(const std::string& id, const Json& record) {
        fs::create_directories(templates() / id);
        write_text(templates() / id / "template.json", to_pretty_json(record));
    }
};

TEST_F(CoverTemplates, BuiltInTemplatesComeFromTheCatalogueAndPresets) {
    const Json listed = MUST(list_cover_templates(project.id));
    // The fixture's project starts without personal templates, so the list holds just the built-in
    // ones.
    ASSERT_EQ(listed.size(), 6u);
    std::vector<std::string> ids;
    for (const Json& entry : listed) {
        ids.push_back(entry["id"].get<std::string>());
        // The names are compared as a sequence, so the order of members is fixed here along with
        // their presence.
        EXPECT_EQ(member_names(entry), (std::vector<std::string>{"id", "name", "kind", "category", "cover"}));
        EXPECT_EQ(entry["kind"], "builtin");
        EXPECT_EQ(member_names(entry["cover"]),
                  (std::vector<std::string>{"width", "height", "title", "subtitle", "template", "position", "fontSize",
                                            "color", "strokeColor", "shade", "zoom", "offsetX", "offsetY", "textX",
                                            "textY", "background", "fontFamily", "letterSpacing", "lineHeight",
                                            "rotation", "strokeWidth", "shadowDepth", "subtitleStyle",
                                            "decorations"}));
        EXPECT_EQ(member_names(entry["cover"]["subtitleStyle"]),
                  (std::vector<std::string>{"fontFamily", "fontSize", "color", "rotation", "paper", "gap", "x", "y"}));
        // Not validated when listed, but each one is a cover the program can save.
        EXPECT_TRUE(validate_cover(entry["cover"])) << entry["id"];
    }
    // The order is part of the contract: the checks below and personal_ids address entries by
    // position.
    EXPECT_EQ(ids, (std::vector<std::string>{"weekend", "travel", "knowledge", "editorial", "retro", "neon"}));

    const Json& weekend = listed[0];
    EXPECT_EQ(weekend["name"], "松弛感周末");
    EXPECT_EQ(weekend["category"], "生活 Vlog");
    const Json& cover = weekend["cover"];
    EXPECT_EQ(cover["title"], "把周末\n还给自己");
    EXPECT_EQ(cover["fontSize"], 210u);
    EXPECT_EQ(cover["fontFamily"], "bobo");
    EXPECT_TRUE(json_values_equal(cover["textY"], Json(-0.025)));
    EXPECT_TRUE(json_values_equal(cover["shade"], Json(0.08)));
    EXPECT_EQ(cover["background"], (Json{{"kind", "builtin"}, {"id", "lifestyle"}}));
    ASSERT_EQ(cover["decorations"].size(), 1u);
    EXPECT_EQ(cover["decorations"][0]["kind"], "sun");
    EXPECT_EQ(cover["subtitleStyle"]["paper"], true);

    EXPECT_TRUE(json_values_equal(listed[2]["cover"]["shade"], Json(0.4)));
    EXPECT_TRUE(json_values_equal(listed[3]["cover"]["shade"], Json(0.22)));
    // Single values are sampled from several entries, so a template paired with another one's
    // preset would show up.
    EXPECT_EQ(listed[1]["cover"]["decorations"][0]["kind"], "underline");
    EXPECT_EQ(listed[1]["cover"]["background"]["id"], "travel");
    EXPECT_EQ(listed[5]["cover"]["color"], "#ffb7e8");
    // A template without stickers has an empty list, not a null or missing member.
    EXPECT_EQ(listed[5]["cover"]["decorations"], Json::array());
}

TEST_F(CoverTemplates, SavingCopiesTheBackgroundIntoTheTemplate) {
    const Json travel = test_cover(1080, 1440, {{"background", {{"kind", "builtin"}, {"id", "travel"}}}});
    // The spaces around the name are there to be trimmed; the record checked below holds the bare
    // name.
    const Json saved = MUST(save_cover_template(project.id, "  旅行模板 ", travel));
    const std::string id = saved["id"].get<std::string>();
    EXPECT_EQ(member_names(saved), (std::vector<std::string>{"id", "name", "kind", "category", "createdAt",
                                                        "sourceProjectId", "backgroundExt", "backgroundWidth",
                                                        "backgroundHeight", "cover"}));
    EXPECT_EQ(saved["name"], "旅行模板");
    EXPECT_EQ(saved["kind"], "mine");
    EXPECT_EQ(saved["category"], "我的模板");
    EXPECT_EQ(saved["sourceProjectId"], project.id);
    EXPECT_EQ(saved["backgroundExt"], "png");
    EXPECT_TRUE(json_values_equal(saved["backgroundWidth"], Json(1086.0)));
    // The saved cover no longer points at the built-in picture but at the new template itself,
    // under the id the save has just created. The picture therefore has to be stored in that
    // template's folder.
    EXPECT_EQ(saved["cover"]["background"], (Json{{"kind", "library"}, {"templateId", id}}));
    // The caller gets exactly what was written, so the record can be used without reading the file
    // again.
    EXPECT_EQ(to_compact_json(MUST(read_json_file(templates() / id / "template.json"))), to_compact_json(saved));
    // The recorded width and height have to agree with the copied file, which is probed here
    // independently.
    const Json stream = ffprobe_json(templates() / id / "background.png")["streams"][0];
    EXPECT_EQ(stream["width"], 1086);
    EXPECT_EQ(stream["height"], 1448);

    // The template's own picture is copied again into a template made from it.
    const Json copy = MUST(save_cover_template(project.id, "再存一次", saved["cover"]));
    // The contents are identical, so the picture is copied as it is and not drawn or encoded anew.
    // The copy has its own file and does not lean on the first template's folder.
    EXPECT_EQ(read_text(templates() / copy["id"].get<std::string>() / "background.png"),
              read_text(templates() / id / "background.png"));

    // Without a background: no picture and no picture members.
    const Json plain = MUST(save_cover_template(project.id, "纯色", test_cover(1080, 1920)));
    EXPECT_FALSE(plain.contains("backgroundExt"));
    // The background member stays in the cover as null, while the picture members of the record
    // are left out altogether.
    EXPECT_EQ(plain["cover"]["background"], nullptr);
    // One entry in the folder means template.json and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(templates() / plain["id"].get<std::string>()),
                            fs::directory_iterator()),
              1);
}

TEST_F(CoverTemplates, AJpegAssetIsStoredAsJpg) {
    // The source ends in .jpeg, but the template records and names its copy with jpg.
    const fs::path photo = make_image(home.root() / "photo.jpeg");
    Json asset = image_asset("photo", photo.string());
    asset["width"] = 320u;
    asset["height"] = 240u;
    set_test_project_assets(project, Json::array({asset}));
    const Json saved = MUST(save_cover_template(
        project.id, "照片", test_cover(1080, 1440, {{"background", {{"kind", "asset"}, {"assetId", "photo"}}}})));
    EXPECT_EQ(saved["backgroundExt"], "jpg");
    // Equal contents show that the JPEG is stored without being converted, unlike the built-in
    // picture above, which is a PNG from the start.
    EXPECT_EQ(read_text(templates() / saved["id"].get<std::string>() / "background.jpg"), read_text(photo));
}

TEST_F(CoverTemplates, RefusalsCreateNothing) {
    // Eighty ideographs take 240 bytes in UTF-8, so the limit of 80 must count characters and not
    // bytes.
    std::string eighty;
    for (int i = 0; i < 80; ++i) eighty += "字";
    // The name made of spaces includes the ideographic space U+3000, which trimming has to remove
    // like a tab or an ordinary space. The last case passes the name and cover checks and fails
    // only when its picture is looked up.
    const struct {
        const char* name;
        std::string template_name;
        Json cover;
        const char* message;  // empty: saved
    } cases[] = {
        {"eighty characters", eighty, test_cover(1080, 1440), ""},
        {"eighty-one characters", eighty + "字", test_cover(1080, 1440), "模板名称需为 1–80 字"},
        {"only spaces", " \t\u3000 ", test_cover(1080, 1440), "模板名称需为 1–80 字"},
        {"invalid cover", "名字", Json(nullptr), "封面参数无效"},
        {"missing picture", "名字", test_cover(1080, 1440, {{"background", {{"kind", "builtin"}, {"id", "x"}}}}),
         "内置模板画面不存在"},
    };
    // The cases share one template folder, so the count after the loop covers all of them at once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto saved = save_cover_template(project.id, c.template_name, c.cover);
        // An empty message marks the case that must succeed.
        if (!*c.message) {
            EXPECT_TRUE(saved);
            continue;
        }
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message(), c.message);
    }
    // Only the one saved template is there: no staging folder stays behind.
    ASSERT_TRUE(fs::is_directory(templates()));
    // The one entry is the template with the eighty-character name.
    EXPECT_EQ(std::distance(fs::directory_iterator(templates()), fs::directory_iterator()), 1);
    // A valid name and cover are not enough: the project must exist as well.
    const auto gone = save_cover_template(new_uuid_v4(), "名字", test_cover(1080, 1440));
    ASSERT_FALSE(gone);
}

TEST_F(CoverTemplates, PersonalTemplatesAreListedNewestFirst) {
    // The order of these two calls matters, since the later save is expected first in the listing.
    const std::string first = MUST(save_cover_template(project.id, "一", test_cover(1080, 1440)))["id"];
    const std::string second = MUST(save_cover_template(project.id, "二", test_cover(1080, 1440)))["id"];
    // This record has no createdAt and is expected after all dated ones, not refused.
    const std::string undated = new_uuid_v4();
    write_template(undated, {{"id", undated}, {"cover", test_cover(1080, 1440)}});
    // A date far ahead puts this record first, whatever the clock says during the test. Its
    // thumbnail member is one that saving does not write.
    const std::string future = new_uuid_v4();
    write_template(future, {{"id", future}, {"createdAt", "2999-01-01T00:00:00.000Z"}, {"thumbnail", "x"},
                            {"cover", test_cover(1080, 1440)}});
    // Ignored: names that are not UUIDs, and files named like one.
    write_template("notes", {{"cover", nullptr}});
    write_template("draft-" + new_uuid_v4(), {{"cover", nullptr}});
    // A plain file with a valid UUID as its name: the name alone does not make it a template.
    write_text(templates() / new_uuid_v4(), "not a folder");
    // The ignored folders hold a null cover, which would fail the whole listing if it were read,
    // so this result also shows that they are skipped before their record is opened.
    EXPECT_EQ(personal_ids(), (std::vector<std::string>{future, second, first, undated}));
    // Kept exactly as stored.
    EXPECT_EQ(MUST(list_cover_templates(project.id))[6]["thumbnail"], "x");
}

TEST_F(CoverTemplates, OneBrokenTemplateFailsTheListing) {
    // A good template stands beside the broken one, so a listing that merely left out the bad
    // entry would succeed and be caught.
    MUST(save_cover_template(project.id, "好的", test_cover(1080, 1440)));
    // The folder needs a proper UUID as its name, or the listing would ignore it and not fail.
    const std::string broken = new_uuid_v4();
    const struct {
        const char* name;
        // Each text replaces the one before in the same file, so there is just one fault at a
        // time: text that is no JSON, a cover with a font size below the limit, and a record
        // without a cover.
        std::string file;
        const char* message;  // empty: the reader's own message
    } cases[] = {
        {"invalid JSON", "{", ""},
        {"a cover that no longer passes", to_compact_json(Json{{"cover", test_cover(1080, 1440, {{"fontSize", 1u}})}}),
         "标题字号无效"},
        {"no cover", "{}", "封面参数无效"},
    };
    fs::create_directories(templates() / broken);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written by hand because save_cover_template would refuse such a cover.
        write_text(templates() / broken / "template.json", c.file);
        const auto listed = list_cover_templates(project.id);
        ASSERT_FALSE(listed);
        // For invalid JSON the wording is left to the reader, and only the failure itself is
        // checked.
        if (*c.message) {
            EXPECT_EQ(listed.error().message(), c.message);
        }
    }
    // Removes the file but leaves the folder: a UUID folder without template.json is an error too,
    // not an empty slot to pass over.
    fs::remove(templates() / broken / "template.json");
    EXPECT_FALSE(list_cover_templates(project.id));
    EXPECT_FALSE(list_cover_templates(new_uuid_v4()));
}

}  // namespace
}  // namespace vantrel::cover
