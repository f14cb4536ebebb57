/*
 * Adds or replaces graphic assets in a project document, with each change made inside a
 * project_transaction callback. For a new asset that wants a clip, the code looks for an enabled
 * graphics track with room in the requested time span, creates one if there is none, moves the
 * graphics tracks behind the others and appends the clip. An existing asset only has its record
 * swapped and its clips relabelled. add_graphic_asset validates the timeline as the last step of
 * its callback, after all edits.
 */
#include "store/generated_assets.h"

#include <algorithm>

#include "base/json_fields.h"
#include "base/uuid.h"
#include "store/project_transaction.h"
#include "store/timeline_validation.h"

namespace vantrel::store {

namespace {

// Overlaps this small at either end do not make a track busy.
constexpr double kOverlapTolerance = 0.001;

bool is_graphics_track(const Json& track) { return string_member_equals(track, "role", "graphics"); }

Json label_of(const Json& record) { return member_or_null(record, "name"); }

// Only enabled clips on this track count, and a clip ends at `at` + `out` - `in`. For a request at
// 10 s lasting 5 s, a clip at 9 with `in` 2 and `out` 5 ends at 12 and blocks it; one ending at
// 10.0005 or starting at 14.9995 does not. A number that cannot be read ends the search with its
// error instead of counting as free.
Result<bool> track_is_busy(const Json& track, const Json& clips, double start, double duration) {
    const Json& track_id = member_or_null(track, "id");
    for (const Json& clip : clips) {
        if (!json_values_equal(member_or_null(clip, "trackId"), track_id) || !is_true_member(clip, "enabled")) continue;
        const double at = TRY(get_number_field(clip, "at"));
        if (!(at < start + duration - kOverlapTolerance)) continue;
        const double end = at + TRY(get_number_field(clip, "out")) - TRY(get_number_field(clip, "in"));
        if (end > start + kOverlapTolerance) return true;
    }
    return false;
}

// Tracks are tried in list order. A null pointer means that none is free, which is not an error;
// otherwise the pointer leads into `tracks` and is good only until that array changes.
Result<const Json*> free_graphics_track(const Json& tracks, const Json& clips, double start, double duration) {
    for (const Json& track : tracks)
        if (is_graphics_track(track) && is_true_member(track, "enabled") && !TRY(track_is_busy(track, clips, start, duration)))
            return &track;
    return static_cast<const Json*>(nullptr);
}

// The number is the count of graphics tracks plus one, so two existing tracks lead to "MG 3".
// Clips refer to the track by its id, not by this name.
Json new_graphics_track(const Json& tracks) {
    const auto existing = std::count_if(tracks.begin(), tracks.end(), is_graphics_track);
    Json track = Json::object();
    track["id"] = new_uuid_v4();
    track["name"] = "MG " + std::to_string(existing + 1);
    track["kind"] = "video";
    track["role"] = "graphics";
    track["enabled"] = true;
    track["muted"] = true;
    return track;
}

// With `in` at 0 and `out` at the duration, the clip's end as track_is_busy computes it is start
// plus duration.
Json new_graphics_clip(std::string clip_id, const GraphicAssetRequest& request, const Json& track_id) {
    Json clip = Json::object();
    clip["id"] = std::move(clip_id);
    clip["assetId"] = std::string(request.asset_id);
    clip["trackId"] = track_id;
    clip["label"] = label_of(request.record);
    clip["at"] = finite_or_null(request.start);
    clip["in"] = 0u;
    clip["out"] = finite_or_null(request.duration);
    clip["enabled"] = true;
    clip["gain"] = 1u;
    clip["x"] = 0u;
    clip["y"] = 0u;
    clip["scale"] = 1u;
    return clip;
}

// Animation tracks sit above every other track; order inside each group stays.
void move_graphics_tracks_last(Json& tracks) {
    // Tracks for which the predicate is true come first, so graphics G1, G2 and others V1, A1 in
    // the order G1, V1, G2, A1 become V1, A1, G1, G2.
    std::vector<Json> ordered(tracks.begin(), tracks.end());
    std::stable_partition(ordered.begin(), ordered.end(), [](const Json& track) { return !is_graphics_track(track); });
    tracks = Json(std::move(ordered));
}

// The asset keeps its place in the list and its clips keep their timing; only their labels follow
// the new record. `insert_clip` has no effect on this path.
Result<void> replace_existing_record(Json& document, const GraphicAssetRequest& request) {
    Json& assets = *TRY(require_array_field(document, "assets"));
    const auto found = std::find_if(assets.begin(), assets.end(), [&](const Json& asset) {
        return string_member_equals(asset, "id", request.asset_id);
    });
    if (found == assets.end()) return Error("素材已移除");
    *found = request.record;
    Json& clips = *TRY(require_array_field(document["timeline"], "clips"));
    for (Json& clip : clips)
        if (string_member_equals(clip, "assetId", request.asset_id)) clip["label"] = label_of(request.record);
    return {};
}

Result<std::string> place_clip_on_free_track(Json& timeline, const GraphicAssetRequest& request) {
    Json& tracks = *TRY(require_array_field(timeline, "tracks"));
    Json& clips = *TRY(require_array_field(timeline, "clips"));
    const Json* chosen = TRY(free_graphics_track(tracks, clips, request.start, request.duration));
    // The id is copied out now because reordering the tracks below would leave `chosen` dangling.
    Json track_id = chosen ? member_or_null(*chosen, "id") : Json();
    if (!chosen) {
        tracks.push_back(new_graphics_track(tracks));
        track_id = member_or_null(tracks.back(), "id");
    }
    move_graphics_tracks_last(tracks);
    std::string clip_id = new_uuid_v4();
    clips.push_back(new_graphics_clip(clip_id, request, track_id));
    return clip_id;
}

}  // namespace

// Only the assets array grows here and the timeline is left alone, so no timeline validation is
// run.
Result<Json> add_generated_graphic_asset(std::string_view project_id, std::uint64_t expected_revision,
                                         const Json& record) {
    return project_transaction(project_id, expected_revision, "创建动画素材", TransactionOptions{},
                               [&record](Json& document) -> Result<void> {
                                   TRY(require_array_field(document, "assets"))->push_back(record);
                                   return {};
                               });
}

Result<SavedGraphicAsset> add_graphic_asset(std::string_view project_id, std::uint64_t expected_revision,
                                            const GraphicAssetRequest& request) {
    // Filled from inside the callback; it stays empty when a record is replaced or no clip is
    // requested.
    std::string clip_id;
    auto saved = project_transaction(
        project_id, expected_revision, request.reason, TransactionOptions{}, [&](Json& document) -> Result<void> {
            if (request.asset_exists) {
                TRY(replace_existing_record(document, request));
            } else {
                TRY(require_array_field(document, "assets"))->push_back(request.record);
                if (request.insert_clip) clip_id = TRY(place_clip_on_free_track(document["timeline"], request));
            }
            return validate_timeline(member_or_null(document, "timeline"), member_or_null(document, "assets"));
        });
    if (!saved.ok()) return std::move(saved).error();
    return SavedGraphicAsset{std::move(saved).value(), std::move(clip_id)};
}

}  // namespace vantrel::store
