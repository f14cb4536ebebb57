#pragma once
// The runtime report of the doctor tool.

#include "base/json.h"
#include "base/runtime.h"

namespace vantrel::media {

// {ffmpeg, ffprobe, encoder, dataDir}: paths or null, the H.264 encoder or
// null, the data directory (not created). Never fails.
Task<Json> check_runtime_tools();

}  // namespace vantrel::media
