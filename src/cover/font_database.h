#pragma once
// The process-wide font database of covers and poster thumbnails: the four
// keyed cover fonts, measured through HarfBuzz, and a private font set that
// draws with them and the Regular of the sans family, so that text set at
// 400 is not drawn bold. Built once, never changed.

#include <memory>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "content/font_set.h"

typedef struct hb_font_t hb_font_t;

namespace vantrel::cover {

// One face, its units per em and the immutable HarfBuzz font over it, which
// any number of threads may read at once.
struct HbFontRelease {
    void operator()(hb_font_t* font) const noexcept;
};
struct FontFace {
    std::string_view family;
    std::unique_ptr<hb_font_t, HbFontRelease> font;
    unsigned units_per_em = 0;
};

class FontDatabase {
public:
    FontDatabase(std::vector<FontFace> faces, content::FontSet fonts);

    // The face that a bold, normal-width, upright query for `family` picks;
    // with one face per family, that family's face, or null for a family
    // the database does not hold.
    const FontFace* find_face(std::string_view family) const noexcept;

    // The drawn files for the SVG renderer (kDrawnFonts): "sans-serif" is
    // "Noto Sans SC", "serif" "Noto Serif SC", and no system font is
    // reachable.
    const content::FontSet& font_set() const noexcept { return fonts_; }

private:
    std::vector<FontFace> faces_;
    content::FontSet fonts_;
};

using FontDatabaseHandle = std::shared_ptr<const FontDatabase>;

// Loads the cover fonts; fails naming a file that is missing or cannot be
// read.
Result<FontDatabaseHandle> build_font_database();

// The shared database, built by the first caller while concurrent callers
// wait for that one build; a failed build is tried again by the next call.
Result<FontDatabaseHandle> init_font_database_once();

}  // namespace vantrel::cover
