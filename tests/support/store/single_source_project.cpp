/*
 * Makes a project by the store's own edits, in a fixed order: create, import the asset, set the
 * timeline. Each edit is given the revision the one before it left, 1 and then 2, so a step added
 * in between shifts the later numbers.
 */
#include "tests/support/store/single_source_project.h"

#include "base/result.h"
#include "store/asset_edits.h"
#include "store/project_creation.h"
#include "store/single_source.h"
#include "store/timeline_edits.h"

namespace vantrel::testing {

std::string single_source_project(const Json& asset) {
    const std::string id = MUST(store::create_project("Media"))["id"].get<std::string>();
    const Json imported = MUST(store::add_imported_assets(id, 1, {asset}, true));
    // Starting from the timeline the import returned keeps its tracks and canvas; only the clips
    // are replaced.
    Json timeline = imported["timeline"];
    const Json segment = {{"id", "s1"}, {"label", "all"}, {"start", 0u}, {"end", asset["duration"]}, {"enabled", true}};
    timeline["clips"] = store::clips_from_segments(Json::array({segment}), asset["id"].get<std::string>());
    MUST(store::set_timeline(id, 2, "创建时间轴", timeline));
    return id;
}

}  // namespace vantrel::testing
