#pragma once
// The small picture of a saved animation: the renderer's poster SVG drawn in
// process with the cover fonts, its longer side at most 480 pixels.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::graphics {

// Draws `svg` scaled down (never up) to fit 480 pixels and writes it as an
// 8-bit RGBA PNG over `path`. Fails with the parser's message, with
// "动画缩略图尺寸无效" when no canvas can be made for the poster, or with the
// encoder's or the file system's error.
Result<void> draw_poster_thumbnail(std::string_view svg, const std::filesystem::path& path);

// The same as one task of the blocking pool; the caller waits for its end.
Task<Result<void>> render_poster_thumbnail(std::string svg, std::filesystem::path path);

}  // namespace vantrel::graphics
