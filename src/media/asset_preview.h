#pragma once
// The browser-playable copy of a video asset: an H.264 MP4 of bounded size
// in the project folder, made once and reused while the file exists.

#include <string_view>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::media {

// Renders "preview-<asset id>.mp4" unless something is there already.
// Only video assets get one ("只有视频需要兼容预览").
Task<Result<void>> prepare_asset_preview(std::string_view project_id, std::string_view asset_id);

}  // namespace vantrel::media
