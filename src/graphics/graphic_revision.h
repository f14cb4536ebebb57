#pragma once
// The revision counter of an animation record, which each save over the
// same asset raises by one.

#include <cstdint>
#include <optional>

#include "base/json.h"

namespace vantrel::graphics {

// asset.graphic.revision when the asset is given, its graphic is an object
// and the revision a non-negative integer; otherwise none.
std::optional<std::uint64_t> graphic_revision(const Json* asset);

}  // namespace vantrel::graphics
