#pragma once
// The browser-playable copy of a video asset: an H.264 MP4 of bounded size
// in the project folder, made once and reused while the file exists. In a
// process one render of a file runs at a time (a process-wide lock per
// file, kept in the source file); a request made meanwhile waits for it.

#include <string_view>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::media {

// Renders "preview-<asset id>.mp4" unless something is there already.
// Only video assets get one ("只有视频需要兼容预览").
Task<Result<void>> prepare_asset_preview(std::string_view project_id, std::string_view asset_id);

}  // namespace vantrel::media
