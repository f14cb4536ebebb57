#pragma once
// What agents read before they make or edit an animation: a template with
// the renderer's parameter schema, and the renderer's scene schema. Both
// files are read again on every call, so an installed renderer is seen at once.

#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::graphics {

// The template found by id with parametersSchema (the renderer's schema.json)
// and the editing notes added; the lookup, the renderer search and the file
// read fail in that order.
Result<Json> get_animation_template(std::string_view template_id);

// The object of the renderer's scene-schema.json with coordinates, editing
// and limits set on it.
Result<Json> get_animation_scene_schema();

}  // namespace vantrel::graphics
