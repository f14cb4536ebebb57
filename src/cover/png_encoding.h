#pragma once
// A rendered cover as an 8-bit RGBA PNG. The raster library's own encoder
// drops the alpha channel of a picture without transparency, and covers are
// always opaque; their files keep the channel all the same.

#include <string>

#include "base/result.h"
#include "content/svg_renderer.h"

namespace vantrel::cover {

// Colours unpremultiplied; fails with the encoder's message.
Result<std::string> encode_rgba_png(const content::Canvas& canvas);

}  // namespace vantrel::cover
