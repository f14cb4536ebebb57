#pragma once
// Text measurement for cover layout, with the faces the renderer draws: the
// plain sum of nominal glyph advances, no kerning or shaping. A font size is
// in pixels, letter spacing in ems of it.

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::cover {

// The advance width of one line in pixels. A character the face does not map
// counts 0.55 em below U+0080 and 1 em otherwise; letter spacing counts
// between characters only. 0 when the fonts cannot be loaded.
double measure_line_width(std::string_view line, std::string_view font_key, double font_size,
                          double letter_spacing);

// The widest of the pieces of `text` between line feeds; 0 for none.
double measure_widest_line(std::string_view text, std::string_view font_key, double font_size,
                           double letter_spacing);

// The lines a cover shows: each piece between line feeds broken greedily,
// character by character, where the line would grow strictly wider than
// `max_width`. Every piece yields one line at least; nothing is trimmed.
std::vector<std::string> wrap_text_lines(std::string_view text, std::string_view font_key, double font_size,
                                         double letter_spacing, double max_width);

}  // namespace vantrel::cover
