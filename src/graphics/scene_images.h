#pragma once
// The project pictures an animation shows, as the renderer receives them:
// PNG data URLs scaled to fit 1200 × 1200, never paths of project media.
// Walking a scene for its pictures also enforces the scene's group depth
// and picture count, on every preview and render.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::graphics {

// "data:image/png;base64," and the padded standard Base64 of `png`: how
// pictures travel to the renderer and back to agents.
std::string png_data_url(std::string_view png);

// Appends the assetId of every image element of `elements`, groups walked
// to their depth, skipping ids already in `ids`. Fails with "元素分组最多八层"
// once `depth` passes 8 (before looking at anything), and with "缺少字段
// assetId" for an image element without a text id. Not an array: nothing.
Result<void> collect_scene_image_ids(const Json& elements, std::vector<std::string>& ids, std::uint64_t depth);

// The image source map of `params`: asset id → {url, width, height} for the
// scene's pictures and params.secondImageAssetId, in the order found, at most
// 8. Pictures are converted one after another; the first failure ends the
// call. Without pictures {} and no project is needed.
Task<Result<Json>> collect_scene_image_sources(std::optional<std::string> project_id, const Json& params);

// The PNG data URL of the picture named by arguments.imageAssetId; nothing
// when that is not a non-empty text.
Task<Result<std::optional<std::string>>> image_asset_data_url(std::string project_id, const Json& arguments);

// A renderer request's pictures: `imageUrl` (the picture of
// params.imageAssetId, null when none) when a project is given, then
// `imageSources`. The first failing conversion or check ends it.
Task<Result<void>> add_scene_pictures(Json& request, std::optional<std::string> project_id, const Json& params);

}  // namespace vantrel::graphics
