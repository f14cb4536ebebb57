#pragma once
// The pictures of an asset that the media views show: a thumbnail for a
// video, a waveform for audio.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::media {

// The first frame, 480 pixels wide, as the picture at `output` (JPEG for a
// ".jpg" name); an existing file is overwritten.
Task<Result<void>> make_thumbnail(const Json& asset, std::filesystem::path output);

// A 2048 × 256 PNG of all channels in 0xD4F54A; made once: anything already
// at `output` counts as done.
Task<Result<void>> make_waveform(const Json& asset, std::filesystem::path output);

// make_waveform into the project folder as "wave-<asset id>.png".
Task<Result<void>> prepare_waveform(std::string project_id, const Json& asset);

}  // namespace vantrel::media
