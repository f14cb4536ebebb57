/*
 * Checks the edits that import, rename and remove a project's assets, and what those edits do to
 * the timeline, the cover and the history. The tests write a document or create an empty project,
 * call an edit with the revision they expect to be current, and inspect the returned document. A
 * committed edit raises the revision by one, so a later call in the same test must pass the new
 * number. Where a refusal must leave no trace, the stored document is read again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "store/asset_edits.h"
#include "store/project_creation.h"
#include "store/project_document.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::store {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;

Json image_asset(const std::string& id, Json width, Json height, Json fps) {
    Json asset{{"id", id}, {"kind", "image"}, {"path", "/media/" + id + ".png"}, {"width", width}, {"height", height}};
    if (!fps.is_null()) asset["fps"] = fps;
    return asset;
}

// Changes just the kind of a video asset and keeps its other members, so code that looks for
// something visual has to go by kind.
Json audio_asset(const std::string& id) {
    Json asset = video_asset(id);
    asset["kind"] = "audio";
    return asset;
}

// An item without an id shows up as ? in the list, so the comparison fails visibly.
std::vector<std::string> ids_of(const Json& list) {
    std::vector<std::string> ids;
    for (const Json& item : list) ids.push_back(item.value("id", std::string("?")));
    return ids;
}

class AssetEdits : public ::testing::Test {
protected:
    std::string new_empty_project() { return MUST(create_project("素材"))["id"].get<std::string>(); }
    Json stored() const { return read_stored_document(folder); }
    // Sets folder, which stored() reads from, so store() has to come first. Projects made by
    // new_empty_project() do not set it.
    void store(const Json& document) {
        folder = write_project(home, document);
    }

    vantrel::testing::TempHome home;
    fs::path folder;
};

// An asset counts as known by its path, not its id: again has a new id but the path of source, and
// is skipped. The second twin is dropped against the first one of the same call.
TEST_F(AssetEdits, ImportSkipsKnownPathsAndStillCommits) {
    store(current_project_document());
    Json again = video_asset("again");
    again["path"] = "/media/source.mp4";
    Json twin = video_asset("twin");
    const Json imported = MUST(add_imported_assets(kProjectId, 1, {again, video_asset("new"), twin, twin}, true));
    EXPECT_EQ(ids_of(imported["assets"]), (std::vector<std::string>{"source", "new", "twin"}));
    EXPECT_EQ(imported["history"].size(), 1u);
    EXPECT_EQ(imported["lastAction"], "导入素材");

    // Nothing is added here, yet the edit still commits: the revision goes from 2 to 3 and the
    // history grows to two entries.
    const Json unchanged = MUST(add_imported_assets(kProjectId, 2, {again}, false));
    EXPECT_EQ(unchanged["assets"].size(), 3u);
    EXPECT_TRUE(json_values_equal(unchanged["revision"], Json(3u)));
    EXPECT_EQ(unchanged["history"].size(), 2u);
}

// Sizes are scaled down to fit, made even and kept at 16 or more, and the frame rate is rounded
// and held between 1 and 60. For 6000 x 4000 the width becomes 4096 and the height 4000 * 4096 /
// 6000 = 2730.67, cut to 2730. A rate of 0.4 rounds to 0 and is raised to 1, and a missing one
// becomes 30.
TEST_F(AssetEdits, FitCanvasSizesAnEmptyProjectFromItsFirstVisualAsset) {
    const struct {
        Json width, height, fps;
        std::uint64_t canvas_width, canvas_height, canvas_fps;
    } cases[] = {
        {6000u, 4000u, 29.97, 4096, 2730, 30},
        {3840u, 2160u, 25u, 3840, 2160, 25},
        {1920u, 1081u, 30u, 1920, 1080, 30},
        {10u, 10u, nullptr, 16, 16, 30},
        {640u, 480u, 0.4, 640, 480, 1},
        {640u, 480u, 59.5, 640, 480, 60},
        {640u, 480u, 120u, 640, 480, 60},
        {1280.0, 720u, 24u, 1920, 720, 24},  // a fraction counts as absent
        {0u, 0u, 30u, 16, 16, 30},
    };
    for (const auto& c : cases) {
        // Each row needs its own project, because the canvas is fitted just while the project is
        // still empty.
        const std::string id = new_empty_project();
        // The audio comes first on purpose: the image behind it has to be found and used for the
        // size.
        const Json document =
            MUST(add_imported_assets(id, 1, {audio_asset("a"), image_asset("i", c.width, c.height, c.fps)}, true));
        const Json& timeline = document["timeline"];
        const std::string label = c.width.dump() + "x" + c.height.dump() + "@" + c.fps.dump();
        EXPECT_TRUE(json_values_equal(timeline["width"], Json(c.canvas_width))) << label << timeline["width"];
        EXPECT_TRUE(json_values_equal(timeline["height"], Json(c.canvas_height))) << label << timeline["height"];
        EXPECT_TRUE(json_values_equal(timeline["fps"], Json(c.canvas_fps))) << label << timeline["fps"];
    }
}

TEST_F(AssetEdits, FitCanvasLeavesTheCanvasOfUsedOrAudioOnlyProjects) {
    const std::string audio_only = new_empty_project();
    const Json first = MUST(add_imported_assets(audio_only, 1, {audio_asset("a")}, true));
    EXPECT_TRUE(json_values_equal(first["timeline"], default_timeline()));
    // The project now holds an audio asset and no longer counts as empty, so even its first image
    // leaves the canvas alone.
    const Json second = MUST(add_imported_assets(audio_only, 2, {image_asset("i", 640u, 480u, 24u)}, true));
    EXPECT_TRUE(json_values_equal(second["timeline"], default_timeline()));

    const std::string cloud = new_empty_project();
    const Json unfitted = MUST(add_imported_assets(cloud, 1, {image_asset("i", 640u, 480u, 24u)}, false));
    EXPECT_TRUE(json_values_equal(unfitted["timeline"], default_timeline()));
}

// The limit applies after trimming and counts characters, not bytes: 200 of these characters take
// 600 bytes in UTF-8 and are accepted together with the blanks around them.
TEST_F(AssetEdits, RenameTrimsAndLimitsTheName) {
    store(current_project_document());
    std::string chinese;
    for (int i = 0; i < 200; ++i) chinese += "素";
    const Json renamed = MUST(rename_or_remove_asset(kProjectId, 1, "重命名素材", "source", "rename_asset",
                                                     Json{{"name", "  " + chinese + " "}}));
    EXPECT_EQ(renamed["assets"][0]["name"], chinese);
    EXPECT_EQ(renamed["timeline"]["clips"][0].value("label", std::string("none")), "none");
    EXPECT_EQ(renamed["lastAction"], "重命名素材");

    // The last row has both a stale revision and no asset id, and expects the revision message, so
    // the revision is checked first. The other rows use the current revision 2 to get past that
    // check.
    const struct {
        std::uint64_t revision;
        std::optional<std::string> asset_id;
        Json arguments;
        std::string message;
    } refusals[] = {
        {2, "source", Json{{"name", chinese + "素"}}, "素材名称无效"},
        {2, "source", Json{{"name", " \t"}}, "素材名称无效"},
        {2, "source", Json::object(), "缺少字段 name"},
        {2, "missing", Json{{"name", "x"}}, "素材不存在"},
        {2, std::nullopt, Json{{"name", "x"}}, "需要 assetId"},
        {1, std::nullopt, Json{{"name", "x"}}, "项目已被其他操作更新，请刷新后重试"},
    };
    for (const auto& c : refusals) {
        const auto result = rename_or_remove_asset(kProjectId, c.revision, "重命名素材", c.asset_id, "rename_asset", c.arguments);
        ASSERT_FALSE(result.ok()) << c.message;
        EXPECT_EQ(result.error().message(), c.message);
    }
    // None of the refused calls may commit, so the revision is still the one left by the
    // successful rename.
    EXPECT_TRUE(json_values_equal(stored()["revision"], Json(2u)));
}

// Clips, captions and cover backgrounds that use the asset go with it, while those of other assets
// stay.
TEST_F(AssetEdits, RemovalTakesEveryUseOfTheAsset) {
    Json document = current_project_document();
    document["assets"].push_back(audio_asset("music"));
    document["timeline"]["clips"].push_back(clip("m1", "music", "a1", 0.0, 0.0, 5.0));
    document["timeline"]["captions"] = Json::array({Json{{"id", "k1"}, {"assetId", "music"}, {"start", 0.0}, {"end", 1.0}, {"text", "a"}},
                                                    Json{{"id", "k2"}, {"assetId", "source"}, {"start", 1.0}, {"end", 2.0}, {"text", "b"}}});
    // The same assetId also appears below in a background of kind builtin. That one must survive,
    // because its id does not refer to a project asset.
    const Json music_background{{"kind", "asset"}, {"assetId", "music"}};
    document["cover"] = Json{{"title", "封面"}, {"background", music_background}, {"size", "1920:1080"}};
    document["coverGroup"] = Json{{"activeSize", "1920:1080"},
                                  {"variants", Json{{"1920:1080", Json{{"background", music_background}}},
                                                    {"1080:1920", Json{{"background", Json{{"kind", "builtin"}, {"assetId", "music"}}}}}}}};
    store(document);

    const Json removed = MUST(rename_or_remove_asset(kProjectId, 1, "移除素材", "music", "remove_asset", Json::object()));
    EXPECT_EQ(ids_of(removed["assets"]), (std::vector<std::string>{"source"}));
    EXPECT_EQ(ids_of(removed["timeline"]["clips"]), (std::vector<std::string>{"c1"}));
    EXPECT_EQ(ids_of(removed["timeline"]["captions"]), (std::vector<std::string>{"k2"}));
    EXPECT_EQ(ids_of(removed["timeline"]["tracks"]), (std::vector<std::string>{"v1"}));  // a1 lost its only clip
    // The background becomes null while the rest of the cover, such as its title, is kept.
    EXPECT_TRUE(removed["cover"]["background"].is_null());
    EXPECT_EQ(removed["cover"]["title"], "封面");
    EXPECT_TRUE(removed["coverGroup"]["variants"]["1920:1080"]["background"].is_null());
    EXPECT_EQ(removed["coverGroup"]["variants"]["1080:1920"]["background"]["kind"], "builtin");
    EXPECT_EQ(removed["lastAction"], "移除素材");
}

TEST_F(AssetEdits, RemovingTheLastClipsKeepsAFallbackTrackAndAddsNoMembers) {
    store(current_project_document());
    const Json removed = MUST(rename_or_remove_asset(kProjectId, 1, "移除素材", "source", "remove_asset", Json::object()));
    EXPECT_TRUE(removed["assets"].empty());
    EXPECT_EQ(ids_of(removed["timeline"]["tracks"]), (std::vector<std::string>{"a1"}));  // a1 had no clips to lose
    // The document had no cover to clear, and the edit must not add one as an empty member.
    EXPECT_FALSE(removed.contains("cover"));
    EXPECT_FALSE(removed.contains("coverGroup"));

    Json only_video_track = current_project_document();
    // Drops the a1 track, so v1 is the sole track. Removing its clips would leave the timeline
    // without a track, and v1 is therefore kept.
    only_video_track["timeline"]["tracks"].erase(1);
    store(only_video_track);
    const Json fallback = MUST(rename_or_remove_asset(kProjectId, 1, "移除素材", "source", "remove_asset", Json::object()));
    EXPECT_EQ(ids_of(fallback["timeline"]["tracks"]), (std::vector<std::string>{"v1"}));
}

TEST_F(AssetEdits, OnlineAssetRespectsTheCancelMarker) {
    store(current_project_document());
    const std::string job = "7d1e2f30-4a5b-4c6d-8e9f-0a1b2c3d4e5f";
    // With no marker in place, the same job id imports normally, which shows that the later
    // refusal comes from the marker.
    const Json added = MUST(add_online_asset(kProjectId, 1, job, video_asset("stock")));
    EXPECT_EQ(ids_of(added["assets"]), (std::vector<std::string>{"source", "stock"}));
    EXPECT_EQ(added["lastAction"], "导入线上素材");

    fs::create_directories(home.data_dir() / "jobs");
    // The marker is an empty file named after the job, so its presence alone cancels the import.
    vantrel::testing::write_text(home.data_dir() / "jobs" / (job + ".cancel"), "");
    // Revision 2 is current after the first import, so the call cannot be refused for being stale.
    const auto cancelled = add_online_asset(kProjectId, 2, job, video_asset("late"));
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error().message(), "素材下载已取消");
    EXPECT_EQ(stored()["assets"].size(), 2u);
}

}  // namespace
}  // namespace vantrel::store
