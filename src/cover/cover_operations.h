#pragma once
// The bodies of the desktop's cover previews: a cover drawn before it is
// saved, and a background shown before the cover holding it is saved. Both
// do their blocking work on the blocking pool.

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::cover {

// {mimeType "image/png", data: the PNG in Base64}.
Task<Result<Json>> preview_cover(std::string project_id, Json cover);

// {mimeType, data, width, height} of the resolved picture; "封面背景无效"
// (wrapping the reader's message) when `background` is not a background
// record, else the project document's or the resolution's message.
Task<Result<Json>> preview_cover_background(std::string project_id, Json background);

}  // namespace vantrel::cover
