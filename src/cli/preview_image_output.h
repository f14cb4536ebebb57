#pragma once
// A preview image inside a command's result (Base64 JPEG data or a PNG data
// URL) written to a new file, so the printed result stays small and names
// the file instead.

#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::cli {

// True when `result` carries an image that save_preview_image would write.
bool carries_preview_image(const Json& result);

// Writes the image to `output` (made absolute), else into the project's
// "generated" folder, else the temporary directory; the result loses its
// data/url and gains "path" and "bytes".
Result<Json> save_preview_image(Json result, const std::optional<std::string>& output,
                                const std::optional<std::string>& project);

}  // namespace vantrel::cli
