/*
 * Finds entries in a document's asset list and answers questions about them, changing nothing
 * itself. The lookups return pointers into the caller's document, so these hold only while the
 * document lives and its asset list is not resized. The yes-or-no tests return no error: a list of
 * the wrong type simply gives false.
 */
#include "store/asset_record.h"

#include <algorithm>

#include "base/json_fields.h"
#include "store/project_storage.h"

namespace vantrel::store {

namespace {

// One body for both overloads: const arguments give a const pointer, the others a pointer through
// which the asset can be edited.
template <typename Document, typename Asset>
Result<Asset*> find_asset_in(Document& document, std::string_view asset_id) {
    auto* assets = TRY(require_array_field(document, "assets"));
    for (auto& asset : *assets) {
        const std::string* id = json_string_member(asset, "id");
        if (id && *id == asset_id) return &asset;
    }
    return Error("素材不存在");
}

}  // namespace

Result<const Json*> find_project_asset(const Json& document, std::string_view asset_id) {
    return find_asset_in<const Json, const Json>(document, asset_id);
}

Result<Json*> find_project_asset(Json& document, std::string_view asset_id) {
    return find_asset_in<Json, Json>(document, asset_id);
}

Result<const Json*> find_project_asset_or_first(const Json& document, const std::optional<std::string>& asset_id) {
    // An id that matches nothing is an error; it does not fall back to the first asset.
    if (asset_id) return find_project_asset(document, *asset_id);
    const Json* assets = TRY(require_array_field(document, "assets"));
    if (assets->empty()) return Error("素材不存在");
    return &assets->front();
}

bool any_item_has_path(const Json& assets, std::string_view path) {
    if (!assets.is_array()) return false;
    return std::any_of(assets.begin(), assets.end(), [&](const Json& asset) {
        const std::string* item_path = json_string_member(asset, "path");
        return item_path && same_path(*item_path, std::string(path));
    });
}

bool asset_used_in_timeline(const Json& document, const Json& asset) {
    return asset_used_by_timeline(member_or_null(document, "timeline"), asset);
}

bool asset_used_by_timeline(const Json& timeline, const Json& asset) {
    const Json& clips = member_or_null(timeline, "clips");
    if (!clips.is_array()) return false;
    const Json& asset_id = member_or_null(asset, "id");
    return std::any_of(clips.begin(), clips.end(), [&](const Json& clip) {
        // Missing members compare as null, so an asset without an id counts as used by a clip
        // without an assetId.
        return json_values_equal(member_or_null(clip, "assetId"), asset_id);
    });
}

bool is_animation_asset(const Json& asset) {
    return string_member_equals(member_or_null(asset, "graphic"), "engine", kAnimationEngine);
}

bool graphic_frames_path(const Result<const Json*>& current, const Json& held) {
    // The value may be read only after this test.
    if (!current.ok()) return false;
    const Json& current_path = member_or_null(member_or_null(*current.value(), "graphic"), "framesPath");
    const Json& held_path = member_or_null(member_or_null(held, "graphic"), "framesPath");
    // Two records that both lack a framesPath are equal here, as null equals null.
    return json_values_equal(current_path, held_path);
}

}  // namespace vantrel::store
