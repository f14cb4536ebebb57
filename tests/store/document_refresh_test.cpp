/*
 * Applies a table of edits to a three-asset project and decides twice whether each edit alters
 * what is rendered: by renders_as_before, using inputs copied beforehand, and by comparing full
 * projections. Both answers are held against one expected value, so a rule changed in only one of
 * the two fails here.
 */
#include <gtest/gtest.h>

#include <functional>

#include "store/document_refresh.h"
#include "tests/support/store/project_documents.h"

namespace vantrel::store {
namespace {

using namespace testing;

// Two assets the timeline uses and one it does not.
Json three_asset_document() {
    // The base document brings one asset and one clip, so "second" becomes asset 1, "unused" asset
    // 2 and c2 clip 1. The table below edits by these positions.
    Json document = current_project_document();
    document["assets"].push_back(video_asset("second"));
    document["assets"].push_back(video_asset("unused"));
    document["timeline"]["clips"].push_back(clip("c2", "second", "v1", 5.0, 0.0, 2.0));
    return document;
}

struct RenderChange {
    const char* what;
    std::function<void(Json&)> change;
    bool renders_alike;
};

// The comparison without built projections agrees with comparing the
// projections themselves, for changes inside and outside what renders.
TEST(RenderInputs, ComparisonAgreesWithTheRenderProjection) {
    // Swapping two used assets counts as a change, so their order matters and not just their
    // content. Erasing clip 1 leaves "second" without a clip.
    const std::vector<RenderChange> changes = {
        {"nothing", [](Json&) {}, true},
        {"project name", [](Json& d) { d["name"] = "另一个"; }, true},
        {"unused asset renamed", [](Json& d) { d["assets"][2]["name"] = "x"; }, true},
        {"unused asset removed", [](Json& d) { d["assets"].erase(2); }, true},
        {"used asset renamed", [](Json& d) { d["assets"][1]["name"] = "x"; }, false},
        {"used assets swapped", [](Json& d) { std::swap(d["assets"][0], d["assets"][1]); }, false},
        {"clip moved", [](Json& d) { d["timeline"]["clips"][0]["at"] = 0.5; }, false},
        {"caption added", [](Json& d) { d["timeline"]["captions"].push_back(Json{{"text", "字幕"}}); }, false},
        {"last clip of an asset removed", [](Json& d) { d["timeline"]["clips"].erase(1); }, false},
        {"timeline removed", [](Json& d) { d.erase("timeline"); }, false},
    };
    for (const RenderChange& row : changes) {
        Json document = three_asset_document();
        const Json projection_before = render_projection(document);
        // Both snapshots have to be taken before the edit, because row.change alters the document
        // in place.
        const RenderInputs before = copy_render_inputs(document);
        row.change(document);
        EXPECT_EQ(renders_as_before(document, before), row.renders_alike) << row.what;
        EXPECT_EQ(json_values_equal(render_projection(document), projection_before), row.renders_alike) << row.what;
    }
}

}  // namespace
}  // namespace vantrel::store
