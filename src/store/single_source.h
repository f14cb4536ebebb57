#pragma once
// The single-source form: one video asset shown unchanged on track "v1", cut
// into ranges placed end to end. Its cut list is the document's `segments`.

#include <string_view>

#include "base/json.h"

namespace vantrel::store {

// True when the document's one video asset is shown unchanged, end to end
// from 0 on track "v1", without captions or fades, at the asset's size.
bool is_simple_timeline(const Json& document);

// The enabled clips in `at` order as segments {id, label, start, end,
// enabled: true}. A missing or non-array `clips` gives [].
Json segments_of_timeline(const Json& clips);

// The enabled segments as clips of `asset_id` on track "v1", placed end to
// end from 0 {id, label, assetId, trackId, at, in, out, enabled, gain, x, y,
// scale}. A non-array `segments` gives [].
Json clips_from_segments(const Json& segments, std::string_view asset_id);

}  // namespace vantrel::store
