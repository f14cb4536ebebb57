#pragma once
// Reading the clips of a timeline: which count, where the timeline ends, and
// the orders in which clips are walked. Pure functions over the stored JSON.

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace vantrel {

// True when the clip's `enabled` is true and some track whose `id` equals the
// clip's `trackId` has `enabled` true.
bool clip_track_enabled(const Json& tracks, const Json& clip);

// max(end, at + out - in) for a clip that counts (enabled, on an enabled
// track); members that are not numbers read as 0. Others leave `end` as is.
double accumulate_clip_end(double end, const Json& clip, const Json& tracks);

// The end of the timeline in seconds: accumulate_clip_end folded over
// `clips` from 0. Any value is accepted; no clips gives 0.
double compute_timeline_duration(const Json& timeline);

// The clips whose `enabled` is true and whose `trackId` equals the track's
// `id`, in clip order.
std::vector<const Json*> collect_enabled_clips_of_track(const Json& clips, const Json& track);

// Index of the first track whose `id` equals the clip's `trackId`; the number
// of tracks when there is none (validated timelines always have one).
std::size_t track_position_of_clip(const Json& tracks, const Json& clip);

// `at` as a double for ordering; a clip whose `at` is not a number sorts first.
double clip_sort_position(const Json& clip);
// Stable sort by clip_sort_position ascending.
void sort_clips_by_position(std::vector<const Json*>& clips);

// The clips whose `assetId` is a text equal to `asset_id`, in list order; a
// value that is not an array holds none.
std::vector<const Json*> clips_referring_to_asset(const Json& clips, std::string_view asset_id);

}  // namespace vantrel
