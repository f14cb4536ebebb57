/*
 * Saves covers into stored projects, one size at a time with set_cover or as a whole group with
 * save_cover_group, and reads the outcome from the returned document and from the file on disk. A
 * save must carry the project's current revision; a successful one raises it, keeps a group of
 * variants under width:height keys, and copies the active variant to the top-level cover. Projects
 * that hold only a single cover have it taken into the group on the next save. Where a save is
 * refused, the stored text is compared byte for byte with what it was before.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cover/cover_group_save.h"
#include "cover/cover_record.h"
#include "cover/cover_size_save.h"
#include "store/data_directory.h"
#include "tests/support/cover/cover_records.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/json_keys.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::cover {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;

// Sizes are compared as text, so expected lists put "1080:1920" before "720:1280".
std::vector<std::string> variant_keys(const Json& document) { return member_names(document["coverGroup"]["variants"]); }

class CoverGroupSave : public ::testing::Test {
public:
    TempHome home;
    TestProject project;

    // The project has no assets, and a freshly written one is at revision 1, the number that tests
    // pass directly when they have not saved yet.
    void SetUp() override {
        MUST(store::ensure_data_directory());
        project = write_editable_test_project(Json::array());
    }
    // The raw text, not parsed JSON, so a mere rewrite with another layout or member order would
    // also be noticed.
    std::string stored_text() const { return read_text(project.folder / "project.json"); }
    // Writes members straight into the stored document, as an earlier version left them.
    void store_members(const Json& members) {
        // Replaces whole top-level members and leaves the revision alone, so a following save can
        // still pass the number it had.
        Json document = read_stored_document(project.folder);
        for (const auto& [key, value] : members.items()) document[key] = value;
        write_text(project.folder / "project.json", to_pretty_json(document));
    }
    // Read from disk on each call, which lets a test save several times in a row without a stale
    // revision.
    std::uint64_t revision() const { return read_stored_document(project.folder)["revision"].get<std::uint64_t>(); }
    Json set(const Json& cover) { return MUST(set_cover(project.id, revision(), cover)); }
};

TEST_F(CoverGroupSave, SetCoverKeepsTheOtherSizesAndMakesItsOwnActive) {
    // Created before the save, so that it is listening when the event is sent.
    FrontendEventLog events;
    Json document = set(test_cover(1080, 1920));
    EXPECT_EQ(variant_keys(document), std::vector<std::string>{"1080:1920"});
    EXPECT_EQ(document["coverGroup"]["activeSize"], "1080:1920");
    // Exactly activeSize and variants, with no further member.
    EXPECT_EQ(document["coverGroup"].size(), 2u);
    EXPECT_EQ(document["lastAction"], "保存封面组");
    EXPECT_EQ(document["revision"], 2u);
    // The save brought revision to 2 while this reads 1: the two numbers are counted separately.
    EXPECT_EQ(document["renderRevision"], 1u);
    // Compared with the input after a round trip through the record type, and as text, so the
    // order of members counts too.
    EXPECT_EQ(to_compact_json(document["cover"]),
              to_compact_json(serialize_cover(MUST(deserialize_cover(test_cover(1080, 1920))))));
    EXPECT_EQ(events.payload_texts("project-changed"),
              std::vector<std::string>{to_compact_json(Json{{"projectId", project.id}})});

    set(test_cover(1080, 1080));
    // A third size with its own title: the title must reach the top-level cover and leave the
    // 1080:1920 variant as it was.
    document = set(test_cover(1080, 1440, {{"title", "新的"}}));
    EXPECT_EQ(variant_keys(document), (std::vector<std::string>{"1080:1080", "1080:1440", "1080:1920"}));
    EXPECT_EQ(document["coverGroup"]["activeSize"], "1080:1440");
    EXPECT_EQ(document["cover"]["title"], "新的");
    EXPECT_EQ(document["coverGroup"]["variants"]["1080:1920"]["title"], "封面标题");

    // The same size again replaces only that variant.
    document = set(test_cover(1080, 1920, {{"title", "换了"}}));
    EXPECT_EQ(variant_keys(document).size(), 3u);
    EXPECT_EQ(document["coverGroup"]["activeSize"], "1080:1920");
    EXPECT_EQ(document["coverGroup"]["variants"]["1080:1920"]["title"], "换了");
    EXPECT_EQ(document["coverGroup"]["variants"]["1080:1440"]["title"], "新的");
    // The history keeps what was there before each save.
    EXPECT_EQ(document["history"].back()["coverGroup"]["activeSize"], "1080:1440");
    EXPECT_EQ(document["history"].back()["cover"]["title"], "新的");
}

TEST_F(CoverGroupSave, ANinthSizeChangesNothing) {
    // Widths 1000 to 1007 give eight different sizes, which fills the group; 1008 would be the
    // ninth.
    for (std::uint32_t width = 1000; width < 1008; ++width) set(test_cover(width, 1920));
    const std::string before = stored_text();
    const auto ninth = set_cover(project.id, revision(), test_cover(1008, 1920));
    ASSERT_FALSE(ninth);
    EXPECT_EQ(ninth.error().message(), "封面组需包含 1–8 个尺寸版本");
    EXPECT_EQ(stored_text(), before);
    // A full group still accepts a size it already has, since replacing 1003 keeps the count at
    // eight.
    EXPECT_TRUE(set_cover(project.id, revision(), test_cover(1003, 1920)));
}

TEST_F(CoverGroupSave, LegacyCoverJoinsTheGroupUnderItsIntegerSize) {
    // The stored cover meets a new one of 1080 by 1080 titled 封面标题. A cover whose size is not a
    // pair of integers, such as a width of 1080.0, or that is no object at all, is left out of the
    // group and the save goes on. A cover with a usable size but broken content stops the save
    // instead. With equal sizes the new cover wins.
    const struct {
        const char* name;
        Json stored_cover;
        std::vector<std::string> keys;  // empty: the save fails
        const char* message;
    } cases[] = {
        {"legacy portrait joins", test_cover(1080, 1920, {{"title", "旧封面"}}), {"1080:1080", "1080:1920"}, ""},
        {"a fractional size is not a size key", test_cover(1080, 1920, {{"width", 1080.0}}), {"1080:1080"}, ""},
        {"a legacy size equal to the new one is replaced", test_cover(1080, 1080, {{"title", "旧封面"}}),
         {"1080:1080"}, ""},
        {"a legacy cover that breaks a rule fails the save", test_cover(1080, 1920, {{"template", "retired"}}), {},
         "封面模板无效"},
        {"a legacy cover with an undeclared member", test_cover(1080, 1920, {{"fontWeight", 700u}}), {},
         "封面组参数无效"},
        {"not an object", Json("cover"), {"1080:1080"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row needs a fresh project: the revision is 1 again, and no group from the row
        // before can mix in.
        project = write_editable_test_project(Json::array());
        store_members({{"cover", c.stored_cover}});
        const std::string before = stored_text();
        const auto saved = set_cover(project.id, 1, test_cover(1080, 1080));
        if (c.keys.empty()) {
            ASSERT_FALSE(saved);
            EXPECT_EQ(saved.error().message(), c.message);
            EXPECT_EQ(stored_text(), before);
            continue;
        }
        ASSERT_TRUE(saved) << saved.error().full_text();
        EXPECT_EQ(variant_keys(*saved), c.keys);
        EXPECT_EQ(saved->at("coverGroup")["activeSize"], "1080:1080");
        // Also settles the row with equal sizes, where the stored cover had the title 旧封面.
        EXPECT_EQ(saved->at("cover")["title"], "封面标题");
        // Two keys mean that the old cover joined, so its own title must be found under its size.
        if (c.keys.size() == 2) {
            EXPECT_EQ(saved->at("coverGroup")["variants"]["1080:1920"]["title"], "旧封面");
        }
    }
    // A stored group's variants are kept, its active size is not.
    project = write_editable_test_project(Json::array());
    // The top-level cover and the stored group name different sizes on purpose. Both must survive
    // beside the new one, which makes three keys.
    store_members({{"cover", test_cover(720, 1280)},
                   {"coverGroup", {{"activeSize", "1080:1920"}, {"variants", {{"1080:1920", test_cover(1080, 1920)}}}}}});
    const Json document = MUST(set_cover(project.id, 1, test_cover(1080, 1080)));
    EXPECT_EQ(variant_keys(document), (std::vector<std::string>{"1080:1080", "1080:1920", "720:1280"}));
}

TEST_F(CoverGroupSave, FailuresLeaveTheProjectAsItWas) {
    const Json two = test_cover_group("1080:1920", {{1080, 1920}, {1080, 1080}});
    // An extra primarySize does not make the group invalid; the end of the test shows that it is
    // accepted and dropped.
    Json with_primary = two;
    with_primary["primarySize"] = "1080:1080";
    Json missing_picture = two;
    missing_picture["variants"]["1080:1080"]["background"] = {{"kind", "builtin"}, {"id", "sunset"}};
    // The project was written without assets, so no asset id can be found.
    Json missing_asset = two;
    missing_asset["variants"]["1080:1920"]["background"] = {{"kind", "asset"}, {"assetId", "gone"}};
    // The second row passes a stale revision together with an invalid group and expects the
    // group's message, which fixes the order of the two checks. The first row has the same
    // revision with a valid group and gets the revision's message.
    const struct {
        const char* name;
        Json group;
        std::uint64_t revision;
        const char* message;
    } cases[] = {
        {"stale revision", two, 0, "项目已被其他操作更新，请刷新后重试"},
        {"group refused before the project is read", Json::array(), 0, "封面组参数无效"},
        {"active size not among the variants", test_cover_group("720:1280", {{1080, 1920}}), 1, "当前封面尺寸不存在"},
        {"a built-in picture that does not exist", missing_picture, 1, "内置模板画面不存在"},
        {"an asset that does not exist", missing_asset, 1, "素材不存在"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = stored_text();
        // A new log for each row, so an event can be put down to the save that sent it.
        FrontendEventLog events;
        const auto saved = save_cover_group(project.id, c.revision, c.group);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message(), c.message);
        EXPECT_EQ(stored_text(), before);
        EXPECT_TRUE(events.events().empty());
        // A failed save must also give up its lock file, or it would stay behind in the project
        // folder.
        EXPECT_FALSE(fs::exists(project.folder / "project.json.lock"));
    }

    // Revision 1 is still accepted here, which shows that none of the refused saves above raised
    // it.
    const Json document = MUST(save_cover_group(project.id, 1, with_primary));
    EXPECT_FALSE(document["coverGroup"].contains("primarySize"));
    EXPECT_EQ(document["coverGroup"].begin().key(), "activeSize");
    // The other variant is 1080 high, so 1920 proves that the active one became the top-level
    // cover.
    EXPECT_EQ(document["cover"]["height"], 1920u);
}

TEST_F(CoverGroupSave, VariantsSharingAPictureAreSaved) {
    Json group = test_cover_group("1080:1920", {{1080, 1920}, {1080, 1080}});
    // cover refers to the element inside group, so the assignment changes the group itself and
    // gives both variants the same picture.
    for (auto& [key, cover] : group["variants"].items()) cover["background"] = {{"kind", "builtin"}, {"id", "travel"}};
    const Json document = MUST(save_cover_group(project.id, 1, group));
    EXPECT_EQ(document["cover"]["background"], (Json{{"kind", "builtin"}, {"id", "travel"}}));
}

}  // namespace
}  // namespace vantrel::cover
