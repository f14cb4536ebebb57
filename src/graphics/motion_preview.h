#pragma once
// A still frame of an animation drawn by the external renderer in a
// throw-away folder, for an agent to look at before anything is saved.

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::graphics {

// arguments {template, params, width, height, seconds, duration, projectId}.
// Every argument is checked before any folder exists; the answer is {url
// (the frame as a PNG data URL), seconds (the moment drawn)}. The project
// is only read, for its pictures.
Task<Result<Json>> preview_motion_graphic(Json arguments);

}  // namespace vantrel::graphics
