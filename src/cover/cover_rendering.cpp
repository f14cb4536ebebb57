/*
 * Turns a cover's JSON into PNG bytes in one pass: validate, resolve the background, compose an
 * SVG, parse it, draw it and encode the canvas. Each step ends the run on failure, and validation
 * stands first so that a bad cover costs no reading.
 */
#include "cover/cover_rendering.h"

#include "content/svg_renderer.h"
#include "cover/cover_background.h"
#include "cover/cover_composition.h"
#include "cover/cover_validation.h"
#include "cover/font_database.h"
#include "cover/png_encoding.h"
#include "store/project_document.h"

namespace vantrel::cover {

Result<std::string> render_cover_png(std::string_view project_id, const Json& value) {
    const Cover cover = TRY(validate_cover(value));
    const Json document = TRY(store::read_project_document(project_id));
    std::optional<ResolvedBackground> background;
    if (cover.background) background = TRY(resolve_cover_background(project_id, document, *cover.background));
    const std::string svg = TRY(compose_cover_svg(cover, background));
    background.reset();  // its bytes live on in the SVG text

    const FontDatabaseHandle database = TRY(init_font_database_once());
    // The set is borrowed from the database, so the handle stays in a named local until drawing is
    // done. Parsing and drawing are given the same fonts.
    const content::FontSet& fonts = database->font_set();
    const content::SvgTree tree = TRY(content::parse_svg(svg, fonts));
    content::Canvas canvas = TRY(content::create_canvas(cover.width, cover.height, "封面尺寸过大"));
    TRY(content::draw_svg(tree, canvas, fonts));
    return encode_rgba_png(canvas);
}

}  // namespace vantrel::cover
