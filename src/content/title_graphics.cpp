/*
 * Lays out a title from a named template, builds it as SVG, renders that to a PNG in the project
 * and registers the picture as an image asset. create_graphic checks the template, text and
 * revision first, then takes the canvas size from the timeline, measures the text, draws it and
 * writes the file. The store call comes last, and the file is removed if the store refuses.
 * title_layout goes through the same layout_of, so both entry points agree on the geometry.
 */
#include "content/title_graphics.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/json_fields.h"
#include "base/number_text.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "content/caption_title_look.h"
#include "content/svg_renderer.h"
#include "store/generated_assets.h"
#include "store/project_document.h"
#include "store/project_workspace_dirs.h"

namespace vantrel::content {

namespace {

namespace fs = std::filesystem;

// Both title_layout and create_graphic find their template by `name` in the table below, so a row
// added there is accepted by both.
struct TitleTemplate {
    std::string_view name;
    double centre;  // share of the canvas height
    std::string_view colour;
};

constexpr TitleTemplate kTitleTemplates[] = {
    {"title", 0.5, kTextColour},
    {"lower-third", 0.82, kTextColour},
    {"emphasis", 0.5, kAccentColour},
};

// An estimate in multiples of the font size, made without loading a font. next_scalar moves
// `offset` forward, which is why the loop has no step of its own.
double text_em_units(std::string_view text) {
    double units = 0;
    for (std::size_t offset = 0; offset < text.size();) units += text_em_width(next_scalar(text, offset));
    return units;
}

Result<void> check_title_text(std::string_view text) {
    // Blankness is judged after trimming, but the limit applies to the text as given, so
    // surrounding spaces use up part of the 60.
    if (trim_white_space(text).empty() || count_scalar_values(text) > 60) return Error("标题需为 1–60 字");
    return {};
}

Result<void> check_revision(const Json& document, std::uint64_t expected_revision) {
    const Json* revision = json_member(document, "revision");
    // The type test guards the conversion; a missing or non-unsigned revision is reported as a
    // changed one.
    if (!revision || !revision->is_number_unsigned() || revision->get<std::uint64_t>() != expected_revision)
        return Error("项目版本已改变");
    return {};
}

const TitleTemplate* find_title_template(std::string_view name) {
    const auto found = std::ranges::find(kTitleTemplates, name, &TitleTemplate::name);
    return found == std::end(kTitleTemplates) ? nullptr : found;
}

TitleLayout layout_of(const TitleTemplate& title, std::string_view text, double width, double height) {
    // Text may take 84% of the width, inside a band of 92%. The lower bound of 1 avoids dividing
    // by zero for text without width.
    const double fitted = 0.84 * width / std::max(text_em_units(text), 1.0);
    // The smallest of the three limits wins, but never below 8. On 1920 by 1080, height and width
    // both allow 120; text of 10 units could be 161.28 and gets 120, while 20 units get 80.64.
    return TitleLayout{.width = width,
                       .height = height,
                       .font_size = std::max(8.0, std::min({height / 9, width / 16, fitted})),
                       .centre_y = title.centre * height,
                       .colour = title.colour};
}

Json graphic_asset(const std::string& id, const fs::path& path, std::string_view text, const TitleLayout& layout,
                   std::uintmax_t size, std::string_view template_name) {
    Json asset = Json::object();
    asset["id"] = id;
    asset["kind"] = "image";
    asset["path"] = path.string();
    asset["name"] = text;
    asset["duration"] = 0u;
    // Converted with canvas_side, just as create_graphic does for the canvas, so the recorded size
    // matches the picture's pixels: 1919.5 is recorded as 1919.
    asset["width"] = static_cast<std::uint64_t>(canvas_side(layout.width));
    asset["height"] = static_cast<std::uint64_t>(canvas_side(layout.height));
    asset["fps"] = 30u;
    asset["hasAudio"] = false;
    asset["size"] = static_cast<std::uint64_t>(size);
    asset["template"] = template_name;
    return asset;
}

}  // namespace

std::optional<TitleLayout> title_layout(std::string_view template_name, std::string_view text, double width,
                                        double height) {
    const TitleTemplate* found = find_title_template(template_name);
    if (!found) return std::nullopt;
    return layout_of(*found, text, width, height);
}

// The band reaches one font size above and below `centre_y`: centre 540 and size 120 give 420 to
// 660. Only `text` is escaped; the colours and the font stack are inserted as they are and must
// not contain double quotes or markup.
std::string title_graphic_svg(const TitleLayout& layout, std::string_view text, double baseline_y) {
    const double font_size = layout.font_size;
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + f64_to_string(layout.width) + "\" height=\"" +
           f64_to_string(layout.height) + "\"><rect x=\"" + f64_to_string(0.04 * layout.width) + "\" y=\"" +
           f64_to_string(layout.centre_y - font_size) + "\" width=\"" + f64_to_string(0.92 * layout.width) +
           "\" height=\"" + f64_to_string(2 * font_size) + "\" rx=\"12\" fill=\"" + std::string(kDarkColour) +
           "\" fill-opacity=\"0.85\"/><text x=\"" + f64_to_string(0.5 * layout.width) + "\" y=\"" +
           f64_to_string(baseline_y) + "\" text-anchor=\"middle\" font-family=\"" + std::string(kTextFontStack) +
           "\" font-size=\"" + f64_to_string(font_size) + "\" fill=\"" + std::string(layout.colour) + "\">" +
           escape_xml(text) + "</text></svg>";
}

Result<Json> create_graphic(std::string_view project_id, std::uint64_t expected_revision,
                            std::string_view template_name, std::string_view text) {
    const TitleTemplate* title = find_title_template(template_name);
    if (!title) return Error("未知动画模板");
    TRY(check_title_text(text));
    const Json document = TRY(store::read_project_document(project_id));
    TRY(check_revision(document, expected_revision));
    const Json& timeline = member_or_null(document, "timeline");
    const double width = TRY(get_number_field(timeline, "width"));
    const double height = TRY(get_number_field(timeline, "height"));
    const TitleLayout layout = layout_of(*title, text, width, height);

    // The renderer sets text on its alphabetic baseline whatever
    // dominant-baseline says, so the text is centred on its own extents.
    // Titles, like captions, are set in the system's fonts.
    const FontSet system_fonts;
    const FontExtents extents = font_extents(system_fonts, kTextFontStack, layout.font_size, text);
    // With centre 540, ascent 90 and descent 30 the baseline is 570, so the text reaches from 480
    // to 600, evenly around the centre.
    const double baseline_y = layout.centre_y + (extents.ascent - extents.descent) / 2;
    const SvgTree tree = TRY(parse_svg(title_graphic_svg(layout, text, baseline_y), system_fonts));
    Canvas canvas = TRY(create_canvas(canvas_side(width), canvas_side(height), "标题画布过大"));
    TRY(draw_svg(tree, canvas, system_fonts));

    // The same id names the file and the asset, so either can be traced to the other.
    const std::string id = new_uuid_v4();
    const fs::path folder = TRY(store::ensure_project_workspace_dirs(project_id));
    const fs::path path = folder / "generated" / ("graphic-" + id + ".png");
    // The picture is written before the asset is built because the asset records the file's size,
    // and the project should not list a picture that is not there yet.
    TRY(write_png_file(canvas, path));
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return Error(error.message());

    Json asset = graphic_asset(id, path, text, layout, size, template_name);
    // The revision is passed on because rendering took place after the document was read and
    // checked.
    auto stored = store::add_generated_graphic_asset(project_id, expected_revision, asset);
    if (!stored.ok()) {
        // The error code selects the non-throwing overload and its value is ignored, so the caller
        // gets the store's error and not one from the clean-up.
        fs::remove(path, error);
        return std::move(stored).error();
    }
    Json result = Json::object();
    result["project"] = std::move(stored).value();
    result["asset"] = std::move(asset);
    return result;
}

}  // namespace vantrel::content
