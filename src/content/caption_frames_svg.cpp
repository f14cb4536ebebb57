#include "content/caption_frames_svg.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "base/unicode.h"
#include "content/caption_runs.h"
#include "content/caption_title_look.h"
#include "content/svg_renderer.h"

namespace vantrel::content {

namespace {

struct CaptionChar {
    char32_t c;
    bool emphasised;
};
using CaptionLine = std::vector<CaptionChar>;

// The visible captions as one character sequence, a line feed between captions.
std::vector<CaptionChar> flatten_captions(const std::vector<const Json*>& visible) {
    std::vector<CaptionChar> sequence;
    for (const Json* caption : visible) {
        if (!sequence.empty()) sequence.push_back({U'\n', false});
        for (const CaptionRun& run : split_caption_runs(*caption)) {
            for (std::size_t offset = 0; offset < run.text.size();)
                sequence.push_back({next_scalar(run.text, offset), run.emphasised});
        }
    }
    return sequence;
}

// Greedy breaking at `max_em`; a line feed always breaks and an empty line
// in the middle stays.
std::vector<CaptionLine> break_caption_lines(const std::vector<CaptionChar>& sequence, double max_em) {
    std::vector<CaptionLine> lines;
    CaptionLine current;
    double width = 0;
    for (const CaptionChar& item : sequence) {
        const double advance = text_em_width(item.c);
        if (item.c == U'\n' || width + advance > max_em) {
            lines.push_back(std::move(current));
            current.clear();
            width = 0;
            if (item.c == U'\n') continue;
        }
        current.push_back(item);
        width += advance;
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

// The line's characters, each stretch of one flag in its own tspan.
std::string line_spans(const CaptionLine& line) {
    std::string spans;
    for (std::size_t i = 0; i < line.size();) {
        const bool emphasised = line[i].emphasised;
        std::string text;
        for (; i < line.size() && line[i].emphasised == emphasised; ++i) append_utf8(text, line[i].c);
        spans += emphasised ? "<tspan fill=\"" + std::string(kAccentColour) + "\">" : std::string("<tspan>");
        spans += escape_xml(text) + "</tspan>";
    }
    return spans;
}

}  // namespace

CaptionLayout caption_layout(double width, double height) {
    const double font_size = std::max(10.0, std::round(0.036 * height));
    return CaptionLayout{.width = width,
                         .height = height,
                         .font_size = font_size,
                         .max_line_em = 0.9 * width / font_size,
                         .centre_x = 0.5 * width,
                         .baseline_y = 0.93 * height,
                         .outline_width = std::max(1.0, 0.08 * font_size)};
}

std::string caption_frame_key(const std::vector<const Json*>& visible) {
    std::string key;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (i > 0) key += '\n';
        for (const CaptionRun& run : split_caption_runs(*visible[i]))
            key += run.emphasised ? "\x01" + run.text + "\x02" : run.text;
    }
    return key;
}

std::string caption_frame_svg(const std::vector<const Json*>& visible, const CaptionLayout& layout) {
    const std::vector<CaptionLine> lines = break_caption_lines(flatten_captions(visible), layout.max_line_em);
    // Spaces kept as written: the SVG library would otherwise drop the space
    // at each edge of a tspan, gluing an emphasised word to its neighbours.
    // The language picks the CJK face: without it the process's locale would,
    // and a caption would be set in another face on another user's machine.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + f64_to_string(layout.width) +
                      "\" height=\"" + f64_to_string(layout.height) +
                      "\" xml:space=\"preserve\" xml:lang=\"zh-CN\">";
    const std::size_t count = lines.size();
    for (std::size_t k = 0; k < count; ++k) {
        const double y = layout.baseline_y - 1.3 * layout.font_size * static_cast<double>(count - 1 - k);
        svg += "<text x=\"" + f64_to_string(layout.centre_x) + "\" y=\"" + f64_to_string(y) +
               "\" text-anchor=\"middle\" font-family=\"" + std::string(kTextFontStack) + "\" font-size=\"" +
               f64_to_string(layout.font_size) + "\" fill=\"" + std::string(kTextColour) + "\" stroke=\"" +
               std::string(kDarkColour) + "\" stroke-width=\"" + f64_to_string(layout.outline_width) +
               "\" paint-order=\"stroke\">" + line_spans(lines[k]) + "</text>";
    }
    return svg + "</svg>";
}

}  // namespace vantrel::content
