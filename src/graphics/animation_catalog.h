#pragma once
// The built-in animation templates and the lookup of one by id, which also
// knows the pseudo-template of agent-composed scenes.

#include <cstddef>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::graphics {

inline constexpr std::string_view kCustomSceneTemplateId = "custom-scene";
// A catalogue template's parameters stay small (at most this many bytes of
// compact JSON); a custom scene carries its whole element tree.
inline constexpr std::size_t kTemplateParameterBytes = 32768;

// The 39 catalogue entries in stored order, parsed afresh on every call so
// that no caller can change what the next one sees.
Json builtin_animation_catalog();

// A copy of the entry whose id equals `id` byte for byte; "custom-scene" is
// built without reading the catalogue. Else "未知动画模板".
Result<Json> find_animation_template(std::string_view id);

}  // namespace vantrel::graphics
