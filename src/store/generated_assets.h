#pragma once
// Assets the program made itself: rendered title graphics and editable
// motion-graphics animations, the latter optionally placed on a free
// animation track.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// Appends the image record of a rendered title graphic; adds no clip.
Result<Json> add_generated_graphic_asset(std::string_view project_id, std::uint64_t expected_revision,
                                         const Json& record);

struct GraphicAssetRequest {
    std::string_view reason;
    bool asset_exists = false;
    std::string_view asset_id;
    const Json& record;
    bool insert_clip = false;
    double start = 0.0;     // seconds on the timeline
    double duration = 0.0;  // seconds
};

struct SavedGraphicAsset {
    Json document;
    std::string clip_id;  // empty when no clip was added
};

// Replaces an existing animation record ("素材已移除" when it is gone) and
// relabels its clips, or appends a new one and, when asked, places a clip on
// the first free enabled "graphics" track (a new "MG n" track when none is
// free). The timeline is validated either way.
Result<SavedGraphicAsset> add_graphic_asset(std::string_view project_id, std::uint64_t expected_revision,
                                            const GraphicAssetRequest& request);

}  // namespace vantrel::store
