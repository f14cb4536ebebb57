#pragma once
// Looking at the entries of a document's `assets` list.

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// The first asset whose `id` is a text equal to `asset_id`; the error of
// require_array_field for "assets", else "素材不存在".
Result<const Json*> find_project_asset(const Json& document, std::string_view asset_id);
Result<Json*> find_project_asset(Json& document, std::string_view asset_id);

// As find_project_asset; without an id, the first asset ("素材不存在" when
// the list is empty).
Result<const Json*> find_project_asset_or_first(const Json& document, const std::optional<std::string>& asset_id);

// Some asset's `path` names `path`: equal bytes, or equal components
// (repeated or trailing "/" and "." make no difference; links are not followed).
bool any_item_has_path(const Json& assets, std::string_view path);

// True when some clip of `timeline.clips` has an `assetId` equal to the
// asset's `id` (missing counts as null).
bool asset_used_in_timeline(const Json& document, const Json& asset);
// The same test on a timeline alone.
bool asset_used_by_timeline(const Json& timeline, const Json& asset);

// The `graphic.engine` that marks every animation asset.
inline constexpr std::string_view kAnimationEngine = "remotion";

// An animation: `graphic.engine` is kAnimationEngine.
bool is_animation_asset(const Json& asset);

// True when the lookup of the asset's current version succeeded and both
// records' `graphic.framesPath` are equal; a lookup error counts as false.
bool graphic_frames_path(const Result<const Json*>& current, const Json& held);

}  // namespace vantrel::store
