#pragma once
// Custom scenes as the pseudo-template "custom-scene": previews, creation
// and edits by stable element ids.

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::graphics {

// A copy of the arguments with template "custom-scene" and params {text: a
// copy of scene.name (null when missing), scene: a copy of scene}.
Json custom_scene_arguments(const Json& arguments);

// create_animation_scene: a new asset from the scene, with a clip only when
// "at" is a number; a non-null assetId is refused before anything renders.
Task<Result<Json>> create_animation_scene(const Json& arguments);

// patch_animation_scene: the stored scene edited by the renderer's
// edit-scene mode in a scratch folder, then saved as a patch (with the new
// name as the animation's text when the edit renames the scene).
Task<Result<Json>> patch_animation_scene(const Json& arguments);

}  // namespace vantrel::graphics
