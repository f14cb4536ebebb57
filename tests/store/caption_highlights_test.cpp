/*
 * Stores a small project in a temporary home, runs apply_caption_highlights on it and checks which
 * captions gain or lose phrases, what the commit records and which caption data is refused. The
 * fixture writes the project around the captions a test hands it and keeps the folder, so the file
 * can be read back later. store_captions therefore has to run before stored() or the call under
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/caption_highlights.h"
#include "tests/support/json_keys.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::store {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;

Json caption(const std::string& id, double start) {
    return Json{{"id", id}, {"start", start}, {"end", start + 1.0}, {"text", "今天的重点内容"}};
}

class CaptionHighlightsTest : public ::testing::Test {
protected:
    // A null argument drops the captions key altogether, while an empty array or object is stored
    // as it is, so a test can tell a missing list from an empty or mistyped one.
    void store_captions(Json captions) {
        Json document = current_project_document();
        if (captions.is_null()) document["timeline"].erase("captions");
        else document["timeline"]["captions"] = std::move(captions);
        folder = write_project(home, document);
    }
    Json stored() const { return read_stored_document(folder); }

    vantrel::testing::TempHome home;
    fs::path folder;
};

TEST_F(CaptionHighlightsTest, NamedCaptionsGetTheirPhrasesOthersLoseTheirs) {
    Json c1 = caption("c1", 0.0);
    c1["highlights"] = Json::array({"旧"});
    Json c2 = caption("c2", 1.0);
    c2["highlight"] = true;
    // The members are spelled out to put highlights second: erasing it pulls text, the last one,
    // into that slot.
    Json c3 = Json{{"id", "c3"}, {"highlights", Json::array({"旧"})}, {"start", 2.0}, {"end", 3.0}, {"text", "重点"}};
    store_captions(Json::array({c1, c2, c3}));

    // c1 and c3 are not named, so they lose their phrases; "other" matches no caption and is no
    // error.
    const Json document = MUST(apply_caption_highlights(kProjectId, 1, {{"c2", {"重点", "今天"}}, {"other", {"x"}}}));
    const Json& captions = document["timeline"]["captions"];
    EXPECT_FALSE(captions[0].contains("highlights"));
    EXPECT_EQ(captions[1]["highlights"], Json::array({"重点", "今天"}));
    EXPECT_FALSE(captions[1].contains("highlight"));
    // Removal moves the last member into the freed place.
    EXPECT_EQ(member_names(captions[2]), (std::vector<std::string>{"id", "text", "start", "end"}));
    EXPECT_EQ(document["lastAction"], "自动画重点");
    EXPECT_TRUE(json_values_equal(document["revision"], Json(2u)));
    EXPECT_EQ(document["history"].size(), 1u);
}

TEST_F(CaptionHighlightsTest, EmptyCaptionListStillCommits) {
    store_captions(Json::array());
    const Json document = MUST(apply_caption_highlights(kProjectId, 1, {}));
    EXPECT_TRUE(document["timeline"]["captions"].empty());
    EXPECT_TRUE(json_values_equal(document["renderRevision"], Json(1u)));
}

TEST_F(CaptionHighlightsTest, Refusals) {
    const struct {
        Json captions;
        std::string message;
    } cases[] = {
        {nullptr, "字幕数据无效"},
        {Json::object(), "字幕数据无效"},
        {Json::array({caption("c1", 0.0), Json{{"start", 1.0}, {"end", 2.0}, {"text", "x"}}}), "缺少字段 id"},
    };
    for (const auto& c : cases) {
        // In the last case c1 is valid and named in the request, so the comparison below also
        // shows that nothing was half written before the caption without an id failed.
        store_captions(c.captions);
        const Json before = stored();
        const auto result = apply_caption_highlights(kProjectId, 1, {{"c1", {"重点"}}});
        ASSERT_FALSE(result.ok()) << c.captions.dump();
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_EQ(to_pretty_json(stored()), to_pretty_json(before));
    }
}

}  // namespace
}  // namespace vantrel::store
