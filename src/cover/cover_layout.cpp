/*
 * Works out where title and subtitle go, in canvas pixels. lay_out_cover sets the working font
 * sizes, BlockWrapper breaks the texts and sums the heights at those sizes, and this repeats with
 * smaller sizes while an unframed block is too tall. All of it goes through one CoverLayout: the
 * sizes must be set before wrap, and block_top, the widths and the frames are taken only after the
 * last wrap.
 */
#include "cover/cover_layout.h"

#include <algorithm>

#include "cover/text_measurement.h"

namespace vantrel::cover {

namespace {

// Automatic reduction never takes the title below this size.
constexpr double kSmallestShrunkSize = 24;
// The factor a hand-broken title may shrink by at most to fit its widest line.
constexpr double kSmallestLineFeedFactor = 0.2;

struct Canvas {
    double width;
    double height;
    double margin;  // m, on either side
    double usable;  // U = W − 2m
};

// Gives 0 for no lines; the callers raise the result to at least 1.
double widest(const std::vector<std::string>& lines, std::string_view font_key, double size, double spacing) {
    double widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, measure_line_width(line, font_key, size, spacing));
    return widest;
}

// Keeps references only, so the cover, canvas and looks must outlive it.
class BlockWrapper {
public:
    BlockWrapper(const Cover& cover, const Canvas& canvas, const TitleLook& title, const SubtitleLook& subtitle)
        : cover_(cover), canvas_(canvas), title_(title), subtitle_(subtitle) {}

    double title_wrap_width(double font_size) const {
        // The stroke is a fraction of the font size and is taken off on both sides: 1080 wide,
        // size 100 and stroke 0.045 leave 918 − 9 = 909. With a stroke the width therefore changes
        // with the size, and each wrap asks for it again.
        const double width = cover_.text_frame ? cover_.text_frame->width
                                               : canvas_.usable - 2 * title_.stroke_width * font_size;
        return std::max(width, 1.0);
    }
    double subtitle_wrap_width() const {
        // Without a frame, 4% of the canvas is taken off the usable width: 918 − 43.2 = 874.8 at
        // 1080.
        return std::max(subtitle_.frame ? subtitle_.frame->width : canvas_.usable - 0.04 * canvas_.width, 1.0);
    }

    // Lines and heights at the layout's current sizes.
    void wrap(CoverLayout& layout) const {
        layout.title_lines = wrap_text_lines(cover_.title, title_.font_key, layout.font_size, title_.letter_spacing,
                                             title_wrap_width(layout.font_size));
        layout.subtitle_lines.clear();
        if (!cover_.subtitle.empty())
            layout.subtitle_lines = wrap_text_lines(cover_.subtitle, subtitle_.font_key, layout.subtitle_font_size,
                                                    subtitle_.letter_spacing, subtitle_wrap_width());
        layout.title_height = static_cast<double>(layout.title_lines.size()) * layout.font_size * title_.line_height;
        layout.subtitle_height = static_cast<double>(layout.subtitle_lines.size()) * layout.subtitle_font_size *
                                 subtitle_.line_height;
        // The gap follows the title's size, not the subtitle's: 0.3 at size 100 is 30 pixels. It
        // is set without a subtitle too, but then stays out of the total.
        layout.gap = subtitle_.gap * layout.font_size;
        layout.total = layout.subtitle_lines.empty() ? layout.title_height
                                                     : layout.title_height + layout.gap + layout.subtitle_height;
    }

private:
    const Cover& cover_;
    const Canvas& canvas_;
    const TitleLook& title_;
    const SubtitleLook& subtitle_;
};

double block_top(const Cover& cover, const CoverLayout& layout, double stroke_width) {
    const double height = cover.height;
    // A position other than "top" or "center" ends the block at 90% of the height. For a block of
    // 300 on a height of 1440 the top is 996; "top" gives 115.2 and "center" 570.
    double top = 0.9 * height - layout.total;
    if (cover.position == "top") top = 0.08 * height;
    if (cover.position == "center") top = (height - layout.total) / 2;
    const double stroke = layout.font_size * stroke_width;
    // Keeps the stroke inside the canvas. The inner max holds the upper bound at or above the
    // lower one, as std::clamp requires; a block too tall for the canvas starts at the stroke and
    // runs over below.
    return std::clamp(top, stroke, std::max(stroke, height - layout.total - stroke));
}

}  // namespace

CoverLayout lay_out_cover(const Cover& cover, const TemplateRules& rules, const TitleLook& title,
                          const SubtitleLook& subtitle) {
    const double width = cover.width;
    const double height = cover.height;
    // A width of 1080 gives margins of 81 and 918 usable pixels.
    const Canvas canvas{width, height, 0.075 * width, 0.85 * width};
    const BlockWrapper wrapper(cover, canvas, title, subtitle);
    // A frame on either text turns off the shrinking for both.
    const bool framed = cover.text_frame || subtitle.frame;

    CoverLayout layout;
    layout.font_size = cover.font_size;
    layout.subtitle_font_size = subtitle.font_size;
    // A title with its own line breaks is first shrunk in one step to fit its widest line, so that
    // wrap need not break it further. A line of 1836 pixels where 918 are available halves the
    // size.
    if (!framed && cover.title.find('\n') != std::string::npos) {
        const double widest_line =
            measure_widest_line(cover.title, title.font_key, layout.font_size, title.letter_spacing);
        const double available = canvas.usable - 2 * title.stroke_width * layout.font_size;
        if (widest_line > available)
            layout.font_size *= std::max(available / widest_line, kSmallestLineFeedFactor);
    }
    wrapper.wrap(layout);
    // A framed cover keeps its sizes and may overflow its frame.
    while (!framed && layout.font_size > kSmallestShrunkSize && layout.total > 0.7 * height) {
        layout.font_size -= 1;
        // Scaled from the original sizes, so rounding does not build up over the passes. With 100
        // and 38 to start from, a title at 80 gives 30.4, and one at 40 gives 15.2, raised to 16.
        layout.subtitle_font_size = std::max(subtitle.font_size * layout.font_size / cover.font_size, 16.0);
        wrapper.wrap(layout);
    }

    layout.block_top = block_top(cover, layout, title.stroke_width);
    const double anchor_x = rules.centred ? 0.5 * width : canvas.margin;
    const std::string default_align = rules.centred ? "center" : "left";
    layout.title_width =
        std::max(widest(layout.title_lines, title.font_key, layout.font_size, title.letter_spacing), 1.0);
    layout.subtitle_width = std::max(
        widest(layout.subtitle_lines, subtitle.font_key, layout.subtitle_font_size, subtitle.letter_spacing), 1.0);
    // A frame of the cover's own is taken whole, without the offsets. Otherwise the offsets are
    // fractions of the canvas: a centred title 600 wide on 1080 starts at 540 − 300 = 240, and a
    // text_x of 0.1 adds 108.
    layout.title_frame = cover.text_frame.value_or(TextFrame{
        anchor_x - (rules.centred ? layout.title_width / 2 : 0) + title.text_x * width,
        layout.block_top + title.text_y * height, layout.title_width, default_align});
    // Placed from block_top, not from the title's frame, so moving the title by text_y leaves the
    // subtitle where it is.
    layout.subtitle_frame = subtitle.frame.value_or(TextFrame{
        anchor_x - (rules.centred ? layout.subtitle_width / 2 : 0) + subtitle.x * width,
        layout.block_top + layout.title_height + layout.gap + subtitle.y * height, layout.subtitle_width,
        default_align});
    return layout;
}

}  // namespace vantrel::cover
