/*
 * Measures text by adding up glyph advances in ems and scaling the sum to pixels once per line.
 * Wrapping and the widest-line search both split the text at line feeds and rely on
 * measure_line_width, so their widths agree with each other. Wrapping measures the grown line
 * again for each character it tries.
 */
#include "cover/text_measurement.h"

#include <algorithm>
#include <utility>

#include <hb.h>

#include "base/unicode.h"
#include "cover/cover_fonts.h"
#include "cover/font_database.h"

namespace vantrel::cover {

namespace {

// The pieces between line feeds; a leading, doubled or trailing line feed
// gives an empty piece, and a carriage return stays in its piece.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t feed = text.find('\n'); feed != std::string_view::npos; feed = text.find('\n', start)) {
        pieces.push_back(text.substr(start, feed - start));
        start = feed + 1;
    }
    // Runs without a line feed too, so an empty text still gives one empty piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

// Dividing by units_per_em makes the advance independent of the font size: 500 units of 1000 are
// 0.5 em.
double advance_in_ems(const FontFace& face, char32_t c) {
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(face.font.get(), c, &glyph)) return c < 0x80 ? 0.55 : 1.0;
    return static_cast<double>(hb_font_get_glyph_h_advance(face.font.get(), glyph)) / face.units_per_em;
}

}  // namespace

double measure_line_width(std::string_view line, std::string_view font_key, double font_size,
                          double letter_spacing) {
    const Result<FontDatabaseHandle> database = init_font_database_once();
    if (!database) return 0;
    const FontFace* face = (*database)->find_face(resolve_font_family(font_key));
    if (!face) return 0;
    double ems = 0;
    std::size_t characters = 0;
    for (std::size_t offset = 0; offset < line.size(); ++characters)
        ems += advance_in_ems(*face, next_scalar(line, offset));
    // The count is unsigned, so the empty line is handled apart; 0 - 1 would wrap to a huge
    // number.
    const double gaps = characters > 0 ? static_cast<double>(characters - 1) : 0.0;
    // Three characters of 1 em at size 20 with spacing 0.1 give 20 * (3 + 0.1 * 2) = 64 pixels.
    return font_size * (ems + letter_spacing * gaps);
}

double measure_widest_line(std::string_view text, std::string_view font_key, double font_size,
                           double letter_spacing) {
    double widest = 0;
    for (const std::string_view line : split_lines(text))
        widest = std::max(widest, measure_line_width(line, font_key, font_size, letter_spacing));
    return widest;
}

std::vector<std::string> wrap_text_lines(std::string_view text, std::string_view font_key, double font_size,
                                         double letter_spacing, double max_width) {
    std::vector<std::string> lines;
    for (const std::string_view paragraph : split_lines(text)) {
        std::string line;
        for (std::size_t offset = 0; offset < paragraph.size();) {
            const std::size_t start = offset;
            // Moves offset past one whole character, so a break cannot fall between the bytes of a
            // multi-byte one.
            next_scalar(paragraph, offset);
            const std::string_view character = paragraph.substr(start, offset - start);
            // An empty line takes its character unmeasured, so one wider than max_width gets a
            // line of its own and no empty line comes before it. With 10-pixel characters, no
            // spacing and a limit of 25, the third would make 30 and starts a new line.
            if (!line.empty() &&
                measure_line_width(line + std::string(character), font_key, font_size, letter_spacing) > max_width)
                lines.push_back(std::exchange(line, {}));
            line += character;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace vantrel::cover
