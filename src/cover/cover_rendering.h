#pragma once
// A cover rendered to PNG: checked, composed as SVG, drawn with the cover
// fonts and encoded. Reads the project document and the background's file;
// writes nothing. Blocking: async callers run it on the blocking pool.

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::cover {

// The PNG bytes of the cover, its width × height in 8-bit RGBA. Fails with
// validate_cover's message, the project document's, the background's, the
// SVG parser's, "封面尺寸过大" when the canvas cannot be made, or the
// encoder's.
Result<std::string> render_cover_png(std::string_view project_id, const Json& cover);

}  // namespace vantrel::cover
