/*
 * Checks how a project id leads to a folder, how the document there is read, and how older
 * documents are brought to the current form. Lookup tests arrange folders and links under a
 * temporary home and then see which one is chosen or which error comes first. Migration tests feed
 * a first-schema document either through the whole read path or straight to
 * normalize_project_document. The last tests cover asset lookup and the choice of the agent
 * workspace, which build on the same documents and ids.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "base/json.h"
#include "store/agent_workspace.h"
#include "store/asset_record.h"
#include "store/project_document.h"
#include "store/project_lookup.h"
#include "store/single_source.h"
#include "store/timeline_validation.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::store {
namespace {
namespace fs = std::filesystem;
using namespace vantrel::testing;
using vantrel::testing::TempHome;

TEST(ProjectId, AcceptsTheStandardFormsUnchanged) {
    const std::string id = "0b7c6f3e-1d2a-4c5b-8e9f-a0b1c2d3e4f5";
    // Upper case, braces, the urn prefix and the form without hyphens are all accepted, and the
    // text comes back exactly as given. Callers therefore cannot assume that a parsed id is in one
    // canonical form.
    for (const std::string& text : {id, std::string("0B7C6F3E-1D2A-4C5B-8E9F-A0B1C2D3E4F5"), "{" + id + "}",
                                   "urn:uuid:" + id, std::string("0b7c6f3e1d2a4c5b8e9fa0b1c2d3e4f5")}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MUST(parse_project_id(text)), text);
    }
    // The last two texts are one character too long and one too short, next to a text that would
    // climb out of the projects folder if used as a path.
    for (const std::string& text : {std::string(""), std::string("../etc"), id + "0", id.substr(1)}) {
        SCOPED_TRACE(text);
        const auto parsed = parse_project_id(text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().message(), "无效的项目或任务 ID");
        // The message is the same for all bad ids; the parser's own reason is kept as the cause.
        EXPECT_NE(parsed.error().cause(), nullptr);
    }
}

TEST(ProjectLookup, DirectFolderComesBeforeASlugFolder) {
    TempHome home;
    // With just the slug folder present the lookup has to scan for it. Once a folder named by the
    // full id exists, the same call returns that one instead.
    const fs::path slug = write_project(home, current_project_document(), std::string("slug-") + std::string(kProjectId).substr(0, 8));
    EXPECT_EQ(MUST(find_project_directory(kProjectId)), slug);
    const fs::path direct = write_project(home, current_project_document());
    EXPECT_EQ(MUST(find_project_directory(kProjectId)), direct);
}

TEST(ProjectLookup, ScanSkipsForeignDocumentsAndLinks) {
    TempHome home;
    const std::string prefix = std::string(kProjectId).substr(0, 8);
    // This folder has the right prefix but holds another project's document, so the scan must open
    // the document and compare ids instead of trusting the folder name.
    Json other = current_project_document("11111111-2222-4333-8444-555555555555");
    write_project(home, other, "a-" + prefix);
    const fs::path real = write_project(home, current_project_document(), "b-" + prefix);
    EXPECT_EQ(MUST(find_project_directory(kProjectId)), real);

    // Only real directories are scanned; the direct path is followed as a link.
    const fs::path elsewhere = home.root() / "elsewhere";
    // Moves the real folder away and leaves a link with a matching prefix. The scan ignores the
    // link, and the lookup falls back to the direct path, although nothing exists there yet. So a
    // successful lookup does not prove that the project exists.
    fs::rename(real, elsewhere);
    fs::create_directory_symlink(elsewhere, projects_root(home) / ("c-" + prefix));
    EXPECT_EQ(MUST(find_project_directory(kProjectId)), projects_root(home) / kProjectId);
    // At the direct path a link is followed, so the moved document can be read again.
    fs::create_directory_symlink(elsewhere, projects_root(home) / kProjectId);
    EXPECT_EQ(MUST(read_project_document(kProjectId))["id"], kProjectId);
}

TEST(ProjectLookup, IdsAreComparedByteForByte) {
    TempHome home;
    write_project(home, current_project_document(), "slug-0b7c6f3e");
    const std::string upper = "0B7C6F3E-1D2A-4C5B-8E9F-A0B1C2D3E4F5";
    // The upper-case id names the same UUID but matches no stored id. The lookup falls back to a
    // folder that does not exist, and the error is that of the missing file.
    const auto missing = read_project_document(upper);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message().find("No such file"), std::string::npos) << missing.error().message();

    // Now a folder with the upper-case name exists, so the document opens, but its lower-case id
    // differs from the requested one and the read is refused.
    write_project(home, current_project_document(), upper);
    EXPECT_EQ(read_project_document(upper).error().message(), "项目 ID 与目录内容不匹配");
}

TEST(ProjectLookup, DeletedIsReportedBeforeTheIdCheck) {
    TempHome home;
    Json document = current_project_document("11111111-2222-4333-8444-555555555555");
    // A null deletedAt counts as not deleted, so the mismatched id is what gets reported. With a
    // timestamp in place the id is still wrong, but the deletion is reported first.
    document["deletedAt"] = nullptr;
    write_project(home, document, kProjectId);
    EXPECT_EQ(read_project_document(kProjectId).error().message(), "项目 ID 与目录内容不匹配");
    document["deletedAt"] = "2024-02-02T00:00:00.000Z";
    write_project(home, document, kProjectId);
    EXPECT_EQ(read_project_document(kProjectId).error().message(), "项目已删除");
}

TEST(ProjectLookup, UnreadableDocumentsFailWithoutChangingThem) {
    TempHome home;
    const fs::path folder = write_project(home, current_project_document());
    // One text is cut off, one is valid JSON but not an object, and one is an object whose media
    // has the wrong type. The read must fail for each and leave the file byte for byte as it was,
    // with no repair or migration written back.
    for (const std::string& text : {std::string("{\"id\":"), std::string("[1,2]"),
                                   std::string(R"({"id":")") + kProjectId + R"(","media":"x"})"}) {
        SCOPED_TRACE(text);
        vantrel::testing::write_text(folder / "project.json", text);
        EXPECT_FALSE(read_project_document(kProjectId).ok());
        EXPECT_EQ(vantrel::testing::read_text(folder / "project.json"), text);
    }
}

// A document of the older form: it has one media object and a list of segments, but no
// schemaVersion, renderRevision, assets or timeline. Segment s2 is disabled and s1 has a label, so
// the migration tests can see both being handled.
Json first_schema_document() {
    return Json{{"id", kProjectId},
                {"name", "旧项目"},
                {"revision", 4u},
                {"createdAt", "2023-01-01T00:00:00.000Z"},
                {"updatedAt", "2023-01-02T00:00:00.000Z"},
                {"media",
                 {{"path", "/media/old.mp4"}, {"name", "old.mp4"}, {"duration", 20.0}, {"width", 1280u},
                  {"height", 720u}, {"fps", 25u}, {"hasAudio", true}, {"size", 5u}}},
                {"segments",
                 Json::array({Json{{"id", "s1"}, {"label", "开场"}, {"start", 1.0}, {"end", 3.5}, {"enabled", true}},
                              Json{{"id", "s2"}, {"start", 5.0}, {"end", 6.0}, {"enabled", false}}})},
                {"lastAction", "编辑片段"}};
}

TEST(FirstSchemaMigration, ReadsAsOneAssetAndATimeline) {
    TempHome home;
    write_project(home, first_schema_document());
    const Json document = MUST(read_project_document(kProjectId));

    // The expected asset is the old media object with id and kind added at the end. The comparison
    // is on text, so their position matters.
    Json asset = first_schema_document()["media"];
    asset["id"] = "source";
    asset["kind"] = "video";
    ASSERT_EQ(document["assets"].size(), 1u);
    EXPECT_EQ(to_compact_json(document["assets"][0]), to_compact_json(asset));

    const Json& timeline = document["timeline"];
    EXPECT_EQ(timeline["width"], 1280u);
    EXPECT_EQ(timeline["height"], 720u);
    // The size is taken from the source, but the frame rate is not: the source has 25 and the
    // timeline gets 30.
    EXPECT_EQ(timeline["fps"], 30u);
    // Segment s1 becomes a clip placed at 0 that plays the source from 1.0 to 3.5. The disabled s2
    // gives no clip.
    const Json expected_clip = {{"id", "s1"},     {"label", "开场"}, {"assetId", "source"}, {"trackId", "v1"},
                                {"at", 0.0},      {"in", 1.0},      {"out", 3.5},          {"enabled", true},
                                {"gain", 1u},     {"x", 0u},        {"y", 0u},             {"scale", 1u}};
    EXPECT_EQ(to_compact_json(timeline["clips"]), to_compact_json(Json::array({expected_clip})));
    // The missing renderRevision is filled from revision, which is 4 here.
    EXPECT_EQ(document["renderRevision"], 4u);
    EXPECT_EQ(document.back(), 4u) << "a missing renderRevision is appended";
    EXPECT_TRUE(validate_timeline(timeline, document["assets"]).ok());
}

TEST(FirstSchemaMigration, SmallOrMissingSourceKeepsDefaults) {
    Json narrow = first_schema_document();
    // A width of 8 is too small and gives way to the default 1920, while the height of 720 is
    // kept. Each dimension is judged separately.
    narrow["media"]["width"] = 8u;
    const Json migrated = MUST(normalize_project_document(narrow));
    EXPECT_EQ(migrated["timeline"]["width"], 1920u);
    EXPECT_EQ(migrated["timeline"]["height"], 720u);

    Json empty_path = first_schema_document();
    // An empty path means that there is no source asset, yet the enabled segment still becomes a
    // clip.
    empty_path["media"]["path"] = "";
    const Json no_source = MUST(normalize_project_document(empty_path));
    EXPECT_TRUE(no_source["assets"].empty());
    EXPECT_EQ(no_source["timeline"]["clips"].size(), 1u);

    Json no_media = first_schema_document();
    // Without any media member the result differs from the empty path: one asset is made that has
    // nothing but its id and kind.
    no_media.erase("media");
    no_media.erase("segments");
    const Json bare = MUST(normalize_project_document(no_media));
    EXPECT_EQ(to_compact_json(bare["assets"]), R"([{"id":"source","kind":"video"}])");
    EXPECT_TRUE(bare["timeline"]["clips"].empty());
}

TEST(FirstSchemaMigration, CurrentDocumentsAreLeftAsTheyAre) {
    const Json current = current_project_document();
    // Normalizing must leave a current document textually identical, since it runs on documents
    // that need no migration too.
    EXPECT_EQ(to_compact_json(MUST(normalize_project_document(current))), to_compact_json(current));
    Json without = current;
    without.erase("renderRevision");
    EXPECT_EQ(MUST(normalize_project_document(without))["renderRevision"], 1u);
}

TEST(SegmentClips, PlacedEndToEndFromZero) {
    // Segment b has the text "yes" for enabled, which is not the boolean true, so it is dropped
    // and takes up no time. Segment a lasts 2.5, so c starts at 2.5 on the timeline while still
    // playing the source from 4.0.
    const Json segments = Json::array({Json{{"id", "a"}, {"start", 0u}, {"end", 2.5}, {"enabled", true}},
                                       Json{{"id", "b"}, {"start", 9u}, {"end", 9.5}, {"enabled", "yes"}},
                                       Json{{"id", "c"}, {"start", 4.0}, {"end", 5u}, {"enabled", true}}});
    const Json clips = clips_from_segments(segments, "asset-1");
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]["at"], 0.0);
    EXPECT_EQ(clips[1]["at"], 2.5);
    // A segment without a label still gives a clip with a label member, set to null.
    EXPECT_TRUE(clips[1]["label"].is_null());
    EXPECT_EQ(clips[1]["assetId"], "asset-1");
    EXPECT_EQ(clips[1]["in"], 4.0);
}

TEST(AssetRecord, LookupByTextIdAndUseInTimeline) {
    Json document = current_project_document();
    // Added to the asset list but to no clip, so it can be found by id and still counts as unused.
    document["assets"].push_back(video_asset("unused"));
    EXPECT_EQ((*MUST(find_project_asset(document, "unused")))["id"], "unused");
    EXPECT_EQ(find_project_asset(document, "nope").error().message(), "素材不存在");
    EXPECT_EQ(find_project_asset(Json::object(), "source").error().message(), "缺少数组 assets");

    EXPECT_TRUE(asset_used_in_timeline(document, document["assets"][0]));
    EXPECT_FALSE(asset_used_in_timeline(document, document["assets"][1]));
    // A document without a timeline answers false; it is not treated as an error.
    document.erase("timeline");
    EXPECT_FALSE(asset_used_in_timeline(document, document["assets"][0]));
}

TEST(AssetRecord, FramesPathOfTheCurrentVersion) {
    // The two records share an id but differ in framesPath. The check succeeds when the looked-up
    // asset still has the path of the held one, and a failed lookup counts as no match.
    const Json held = {{"id", "g"}, {"graphic", {{"framesPath", "/f/1"}}}};
    const Json moved = {{"id", "g"}, {"graphic", {{"framesPath", "/f/2"}}}};
    EXPECT_TRUE(graphic_frames_path(Result<const Json*>(&held), held));
    EXPECT_FALSE(graphic_frames_path(Result<const Json*>(&moved), held));
    EXPECT_FALSE(graphic_frames_path(Result<const Json*>(Error("素材不存在")), held));
}

TEST(AgentWorkspace, EarlierLayoutFirstThenProjectFolder) {
    TempHome home;
    const fs::path folder = write_project(home, current_project_document());
    EXPECT_EQ(MUST(agent_workspace_dir(kProjectId)), folder / ".vantrel" / "agent");
    // Creating this directory is enough to change the answer: the earlier location wins over the
    // one inside the project folder as soon as it exists.
    const fs::path earlier = home.data_dir() / "agent-workspaces" / kProjectId;
    fs::create_directories(earlier);
    EXPECT_EQ(MUST(agent_workspace_dir(kProjectId)), earlier);
    EXPECT_EQ(agent_workspace_dir("../x").error().message(), "无效的项目或任务 ID");
}

}  // namespace
}  // namespace vantrel::store
