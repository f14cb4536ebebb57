#pragma once
// Stores the phrases to emphasise in each caption of a project's timeline.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// Caption id → its phrases, in the caller's order.
using CaptionHighlights = std::map<std::string, std::vector<std::string>, std::less<>>;

// Captions named in `highlights` get exactly those phrases; every other
// caption loses its emphasis. Fails with "字幕数据无效" without a captions
// list and "缺少字段 id" for a caption without a text id.
Result<Json> apply_caption_highlights(std::string_view project_id, std::uint64_t expected_revision,
                                      const CaptionHighlights& highlights);

}  // namespace vantrel::store
