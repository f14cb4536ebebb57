/*
 * Works out which clips of a JSON timeline count, where they lie and when the timeline ends. Clips
 * find their track by comparing "trackId" with the track's "id". A list that is not an array
 * yields an empty, false or zero result instead of an error. Returned pointers refer into the
 * caller's clips, so they last only while that array is unchanged.
 */
#include "base/timeline_clips.h"

#include <algorithm>
#include <limits>

#include "base/json_fields.h"

namespace vantrel {

bool clip_track_enabled(const Json& tracks, const Json& clip) {
    if (!is_true_member(clip, "enabled") || !tracks.is_array()) return false;
    const Json& track_id = member_or_null(clip, "trackId");
    return std::any_of(tracks.begin(), tracks.end(), [&](const Json& track) {
        return json_values_equal(member_or_null(track, "id"), track_id) && is_true_member(track, "enabled");
    });
}

double accumulate_clip_end(double end, const Json& clip, const Json& tracks) {
    if (!clip_track_enabled(tracks, clip)) return end;
    // The start plus the span from "in" to "out": at 10, in 2, out 5 ends at 13.
    const double clip_end =
        (number_member_or_zero(clip, "at") + number_member_or_zero(clip, "out")) - number_member_or_zero(clip, "in");
    return std::max(end, clip_end);
}

double compute_timeline_duration(const Json& timeline) {
    const Json* clips = json_member(timeline, "clips");
    if (!clips || !clips->is_array()) return 0.0;
    const Json& tracks = member_or_null(timeline, "tracks");
    // Starting at zero keeps the result from going below zero, also when no clip counts.
    double end = 0.0;
    for (const Json& clip : *clips) end = accumulate_clip_end(end, clip, tracks);
    return end;
}

// Only the clip's own "enabled" is tested; the track's is left to the caller.
std::vector<const Json*> collect_enabled_clips_of_track(const Json& clips, const Json& track) {
    std::vector<const Json*> result;
    if (!clips.is_array()) return result;
    const Json& track_id = member_or_null(track, "id");
    for (const Json& clip : clips)
        if (is_true_member(clip, "enabled") && json_values_equal(member_or_null(clip, "trackId"), track_id))
            result.push_back(&clip);
    return result;
}

std::size_t track_position_of_clip(const Json& tracks, const Json& clip) {
    if (!tracks.is_array()) return 0;
    const Json& track_id = member_or_null(clip, "trackId");
    std::size_t position = 0;
    for (const Json& track : tracks) {
        if (json_values_equal(member_or_null(track, "id"), track_id)) return position;
        ++position;
    }
    // No track matched: the position is the number of tracks, one past the last.
    return position;
}

double clip_sort_position(const Json& clip) {
    const Json* at = json_member(clip, "at");
    // A clip without a numeric "at" sorts ahead of those with a finite one.
    return at && at->is_number() ? at->get<double>() : -std::numeric_limits<double>::infinity();
}

void sort_clips_by_position(std::vector<const Json*>& clips) {
    // Stable, so clips at the same position keep their order.
    std::stable_sort(clips.begin(), clips.end(), [](const Json* a, const Json* b) {
        return clip_sort_position(*a) < clip_sort_position(*b);
    });
}

std::vector<const Json*> clips_referring_to_asset(const Json& clips, std::string_view asset_id) {
    std::vector<const Json*> found;
    if (!clips.is_array()) return found;
    for (const Json& clip : clips)
        if (const std::string* id = json_string_member(clip, "assetId"); id && *id == asset_id) found.push_back(&clip);
    return found;
}

}  // namespace vantrel
