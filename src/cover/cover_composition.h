#pragma once
// A cover composed into one SVG document of exactly its pixel size: base,
// background, shade, stickers, band, definitions, title and subtitle.

#include <optional>
#include <string>

#include "base/result.h"
#include "cover/cover_background.h"
#include "cover/cover_record.h"

namespace vantrel::cover {

// `cover` has passed validate_cover; `background` is its resolved picture,
// when it has one. Fails only for a background without a positive size.
Result<std::string> compose_cover_svg(const Cover& cover, const std::optional<ResolvedBackground>& background);

}  // namespace vantrel::cover
