#pragma once
// The numbered PNG sequence an animation asset enters an export as: used as
// it is when its folder is marked verified, else rendered by the external
// renderer, checked against the asset and marked.

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::media {

// `asset` is the project's asset record as the caller holds it; `job` is
// changed in place and saved. With `check_current` the render gives up when
// the project's current version of the asset has another frames folder.
Task<Result<void>> render_animation_frames(const Json& asset, Json& job, bool check_current);

}  // namespace vantrel::media
