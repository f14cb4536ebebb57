/*
 * Checks how rendered animations are saved into a project: as an asset alone, with a clip placed
 * on a graphics track, or as an edit of an asset that clips already use. The fixture stores a
 * project with one animation whose clip sits on track MG 1, and each test then calls
 * add_graphic_asset or add_generated_graphic_asset with the revision it expects to find. Refused
 * requests must leave the stored revision as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "store/generated_assets.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::store {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;

// The graphic duration, here `rendered`, is how many seconds of animation exist; an edit that
// leaves a clip reaching past it is refused.
Json animation_asset(const std::string& id, const std::string& name, double rendered) {
    return Json{{"id", id},
                {"kind", "image"},
                {"name", name},
                {"path", "/generated/" + id + ".png"},
                {"graphic", Json{{"engine", "remotion"}, {"duration", rendered}, {"fps", 30u}}}};
}

// Member order and values match the tracks the store creates itself, since
// InsertedClipAndTrackOrder compares the two as dumped text.
Json graphics_track(const std::string& id, const std::string& name, bool enabled = true) {
    return Json{{"id", id}, {"name", name}, {"kind", "video"}, {"role", "graphics"}, {"enabled", enabled}, {"muted", true}};
}

std::vector<std::string> track_names(const Json& document) {
    std::vector<std::string> names;
    for (const Json& track : document["timeline"]["tracks"]) names.push_back(track["name"]);
    return names;
}

class GeneratedAssets : public ::testing::Test {
protected:
    // tracks: V1, then `extra` tracks, then A1; one animation asset "old" whose
    // clip on mg1 covers [clip_at, clip_at + clip_length).
    void store_with_animation(double clip_at, double clip_length, bool clip_enabled = true,
                              bool mg1_enabled = true) {
        Json document = current_project_document();
        document["assets"].push_back(animation_asset("old", "旧动画", 30.0));
        Json& tracks = document["timeline"]["tracks"];
        // MG 1 goes between V1 and A1 so that tests can see whether a save moved it.
        tracks.insert(tracks.begin() + 1, graphics_track("mg1", "MG 1", mg1_enabled));
        Json old_clip = clip("g1", "old", "mg1", clip_at, 0.0, clip_length);
        old_clip["enabled"] = clip_enabled;
        document["timeline"]["clips"].push_back(old_clip);
        folder = write_project(home, document);
    }

    SavedGraphicAsset insert_new(double start, double duration) {
        // The animation is 30 seconds long, well beyond the 5 that the tests place, so its length
        // never decides the outcome.
        const Json record = animation_asset("new", "新动画", 30.0);
        return MUST(add_graphic_asset(kProjectId, 1,
                                      GraphicAssetRequest{.reason = "加入 MG 动画", .asset_exists = false, .asset_id = "new",
                                                          .record = record, .insert_clip = true, .start = start,
                                                          .duration = duration}));
    }

    // Follows the clip's trackId to the track and gives its name, because the ids of new tracks
    // are not known beforehand. The question mark stands for a clip or track that was not found,
    // and no test expects it.
    static std::string track_of_clip(const SavedGraphicAsset& saved) {
        for (const Json& c : saved.document["timeline"]["clips"])
            if (c["id"] == saved.clip_id) {
                for (const Json& track : saved.document["timeline"]["tracks"])
                    if (track["id"] == c["trackId"]) return track["name"];
            }
        return "?";
    }

    vantrel::testing::TempHome home;
    fs::path folder;
};

TEST_F(GeneratedAssets, NewClipGoesOnTheFirstFreeAnimationTrack) {
    // The new clip covers 10 to 15. The old one blocks MG 1 at 12 to 14, but not at 15 to 20, nor
    // when it ends at 10.0005. In the last row it lies at 40 to 41, clear of the new clip, so only
    // the disabled state of MG 1 can rule that track out; the new track is still named MG 2
    // because MG 1 counts in the numbering.
    const struct {
        double clip_at, clip_length;
        bool clip_enabled, mg1_enabled;
        std::string chosen;
    } cases[] = {
        {12.0, 2.0, true, true, "MG 2"},     // busy
        {15.0, 5.0, true, true, "MG 1"},     // touches at the end
        {5.0, 5.0005, true, true, "MG 1"},   // overlaps by less than a millisecond
        {0.0, 30.0, false, true, "MG 1"},    // a disabled clip does not block
        {40.0, 1.0, true, false, "MG 2"},    // a disabled track is never chosen, but counts
    };
    for (const auto& c : cases) {
        // Each round stores the project afresh, which brings back revision 1, the one insert_new
        // asks for.
        store_with_animation(c.clip_at, c.clip_length, c.clip_enabled, c.mg1_enabled);
        const SavedGraphicAsset saved = insert_new(10.0, 5.0);
        EXPECT_EQ(track_of_clip(saved), c.chosen) << c.clip_at << "+" << c.clip_length;
        // The chosen track ends up last even when it is the existing MG 1, which was stored ahead
        // of A1.
        EXPECT_EQ(track_names(saved.document).back(), c.chosen);
        EXPECT_EQ(saved.document["lastAction"], "加入 MG 动画");
    }
}

TEST_F(GeneratedAssets, InsertedClipAndTrackOrder) {
    store_with_animation(12.0, 2.0);
    const SavedGraphicAsset saved = insert_new(10.0, 5.0);
    // The stored order was V1, MG 1, A1. Placing a clip moves the graphics track behind the others
    // and adds the new one after it.
    EXPECT_EQ(track_names(saved.document), (std::vector<std::string>{"V1", "A1", "MG 1", "MG 2"}));
    const Json& added = saved.document["timeline"]["clips"].back();
    // Comparing dumped text fixes the member order and the form of the numbers as well: `in` is an
    // integer 0 while `at` is 10.0. `out` equals the requested duration because the clip starts at
    // the beginning of its asset. The clip and track ids are generated, so they are taken from the
    // result.
    EXPECT_EQ(added.dump(), Json({{"id", saved.clip_id}, {"assetId", "new"}, {"trackId", added["trackId"]},
                                  {"label", "新动画"}, {"at", 10.0}, {"in", 0u}, {"out", 5.0}, {"enabled", true},
                                  {"gain", 1u}, {"x", 0u}, {"y", 0u}, {"scale", 1u}}).dump());
    const Json& track = saved.document["timeline"]["tracks"].back();
    EXPECT_EQ(track["id"], added["trackId"]);
    EXPECT_EQ(track.dump(), graphics_track(track["id"], "MG 2").dump());
}

TEST_F(GeneratedAssets, SavingWithoutAClipKeepsTheTrackOrder) {
    store_with_animation(12.0, 2.0);
    const Json record = animation_asset("new", "新动画", 30.0);
    // insert_clip is not set, so the asset is appended but no clip is placed, and MG 1 keeps its
    // place between V1 and A1.
    const SavedGraphicAsset saved = MUST(add_graphic_asset(
        kProjectId, 1, GraphicAssetRequest{.reason = "创建 MG 素材", .asset_id = "new", .record = record}));
    EXPECT_EQ(saved.clip_id, "");
    EXPECT_EQ(track_names(saved.document), (std::vector<std::string>{"V1", "MG 1", "A1"}));
    EXPECT_EQ(saved.document["assets"].back()["id"], "new");
}

TEST_F(GeneratedAssets, NonFiniteTimesAreRefusedByValidation) {
    store_with_animation(12.0, 2.0);
    const Json record = animation_asset("new", "新动画", 30.0);
    // The infinite start becomes the clip's `at`, and that is the member the error names. The
    // revision read back afterwards is still 1, so the asset was not saved either.
    const auto result = add_graphic_asset(
        kProjectId, 1,
        GraphicAssetRequest{.reason = "加入 MG 动画", .asset_id = "new", .record = record, .insert_clip = true,
                            .start = std::numeric_limits<double>::infinity(), .duration = 5.0});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "无效数值 at");
    EXPECT_EQ(read_stored_document(folder)["revision"], 1u);
}

TEST_F(GeneratedAssets, EditingAnExistingAnimationRelabelsItsClips) {
    store_with_animation(12.0, 2.0);
    const Json renamed = animation_asset("old", "新名字", 30.0);
    // With asset_exists set, the record replaces the asset of that id in place: "old" stays at
    // index 1 and the count stays 2. Its clip takes over the new name as its label.
    const SavedGraphicAsset saved = MUST(add_graphic_asset(
        kProjectId, 1,
        GraphicAssetRequest{.reason = "编辑 MG 内容与动效", .asset_exists = true, .asset_id = "old", .record = renamed}));
    EXPECT_EQ(saved.document["assets"][1]["name"], "新名字");
    EXPECT_EQ(saved.document["timeline"]["clips"][1]["label"], "新名字");
    EXPECT_EQ(saved.document["assets"].size(), 2u);

    // The clip on "old" uses 2 seconds, but this record has only 1 rendered. The request passes
    // revision 2 because the rename above was committed.
    const Json shorter = animation_asset("old", "短", 1.0);
    const auto too_short = add_graphic_asset(
        kProjectId, 2,
        GraphicAssetRequest{.reason = "编辑 MG 内容与动效", .asset_exists = true, .asset_id = "old", .record = shorter});
    ASSERT_FALSE(too_short.ok());
    EXPECT_EQ(too_short.error().message(), "动画裁剪超出已渲染时长，请先延长动画实例");

    const auto gone = add_graphic_asset(
        kProjectId, 2,
        GraphicAssetRequest{.reason = "编辑 MG 内容与动效", .asset_exists = true, .asset_id = "gone", .record = shorter});
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().message(), "素材已移除");
    // Neither the short animation nor the missing asset moved the revision on.
    EXPECT_EQ(read_stored_document(folder)["revision"], 2u);
}

TEST_F(GeneratedAssets, GeneratedGraphicIsAppendedEvenWithARepeatedId) {
    store_with_animation(12.0, 2.0);
    // This call does not look for an asset with the same id: the base asset and "old" stay, and a
    // second "old" is appended as the third.
    const Json document = MUST(add_generated_graphic_asset(kProjectId, 1, animation_asset("old", "标题", 5.0)));
    ASSERT_EQ(document["assets"].size(), 3u);
    EXPECT_EQ(document["assets"][2]["name"], "标题");
    EXPECT_EQ(document["lastAction"], "创建动画素材");
}

}  // namespace
}  // namespace vantrel::store
