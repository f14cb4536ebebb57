#pragma once
// Where a cover's texts go: line breaking at the working font sizes, the
// automatic reduction of a block too tall for the canvas, the block's
// vertical place and the frames of title and subtitle. Measured with the
// cover fonts, never shaped.

#include <string>
#include <vector>

#include "cover/cover_look.h"
#include "cover/cover_record.h"

namespace vantrel::cover {

struct CoverLayout {
    double font_size = 0;           // fs, the title's working size
    double subtitle_font_size = 0;  // sfs
    std::vector<std::string> title_lines;     // at least one
    std::vector<std::string> subtitle_lines;  // none for an empty subtitle
    double title_height = 0;
    double subtitle_height = 0;
    double gap = 0;    // between title and subtitle, in pixels
    double total = 0;  // the block: title, and gap and subtitle when there is one
    double block_top = 0;
    double title_width = 0;     // widest title line, at least 1
    double subtitle_width = 0;  // widest subtitle line, at least 1
    TextFrame title_frame;
    TextFrame subtitle_frame;
};

CoverLayout lay_out_cover(const Cover& cover, const TemplateRules& rules, const TitleLook& title,
                          const SubtitleLook& subtitle);

}  // namespace vantrel::cover
