#pragma once
// What one caption picture shows: the visible captions' runs broken into
// centred lines near the bottom, emphasised runs in the accent colour.

#include <string>
#include <vector>

#include "base/json.h"

namespace vantrel::content {

// Sizes derived from the canvas once per render.
struct CaptionLayout {
    double width = 0;
    double height = 0;
    double font_size = 0;
    double max_line_em = 0;  // widest line, in em units
    double centre_x = 0;
    double baseline_y = 0;  // of the last line
    double outline_width = 0;
};
CaptionLayout caption_layout(double width, double height);

// The identity of the picture that shows `visible` (in caption order):
// equal keys share one file.
std::string caption_frame_key(const std::vector<const Json*>& visible);

// The SVG document of the picture that shows `visible`, broken into lines.
std::string caption_frame_svg(const std::vector<const Json*>& visible, const CaptionLayout& layout);

}  // namespace vantrel::content
