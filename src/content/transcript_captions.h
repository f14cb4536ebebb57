#pragma once
// Captions made from an asset's transcript, placed where the asset's clips
// show each utterance on the timeline.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::content {

// Replaces the captions an earlier run made for the asset (on the given
// tracks, or on all without a list) with one caption per utterance and
// showing clip, and stores the timeline. Blocks on the project lock.
Result<Json> generate_captions(std::string_view project_id, std::uint64_t expected_revision,
                               std::string_view asset_id, const std::optional<std::vector<std::string>>& track_ids);

}  // namespace vantrel::content
