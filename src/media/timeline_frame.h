#pragma once
// One frame of the project's timeline as a PNG file in the project folder,
// the background picture of a cover.

#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::media {

// Renders the frame at `seconds` (0 ≤ t < duration) of the document at
// `expected_revision` into "cover-frame-<uuid>.png" and returns the frame
// record {kind "frame", id, seconds, revision}.
Task<Result<Json>> render_timeline_frame(std::string_view project_id, std::uint64_t expected_revision,
                                         double seconds);

}  // namespace vantrel::media
