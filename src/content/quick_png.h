#pragma once
// PNG for pictures that are read back at once and then deleted, such as an
// export's caption frames: no row filters and light compression. For a
// mostly transparent canvas that is about five times faster than the
// default encoding, at a few times the size. The pixels are the same.

#include <string>

#include "base/result.h"
#include "content/svg_renderer.h"

namespace vantrel::content {

Result<std::string> encode_png_quickly(const Canvas& canvas);

}  // namespace vantrel::content
