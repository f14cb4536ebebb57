#pragma once
// Cutting a timeline down to a selected range [start, end] for an export:
// clips and captions outside it go, those overlapping it are cut to it and
// shifted so that the range starts at 0.

#include <optional>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::media {

// A copy of the caption with `start` and `end` cut to the range and shifted
// by -start; none when it does not overlap the range or its times are not
// numbers.
std::optional<Json> rebase_caption_to_range(const Json& caption, double start, double end);

// A new timeline; fails with "缺少数组 clips" or "无效数值 " + the clip time.
// Clips overlapping the range by less than 0.04 s are left out.
Result<Json> trim_timeline_to_range(const Json& timeline, double start, double end);

}  // namespace vantrel::media
