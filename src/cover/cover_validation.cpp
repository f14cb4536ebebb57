/*
 * Turns a JSON value into a checked cover, or into the message of the first rule it breaks.
 * validate_cover deserializes the record, tests size, texts, names, colours and placement itself,
 * then hands over to validate_cover_typography for the title's typography, the subtitle style and
 * the decorations. Title and subtitle share the checks for fonts, text boxes and ranges, so a
 * limit changed there affects both. Checks return early through TRY, which makes their order
 * decide which message is reported when several values are wrong.
 */
#include "cover/cover_validation.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/json_fields.h"
#include "base/unicode.h"
#include "cover/cover_fonts.h"

namespace vantrel::cover {

namespace {

constexpr std::string_view kTemplates[] = {"bold", "minimal", "band", "cream",
                                           "handwritten", "neon", "editorial", "retro"};
constexpr std::string_view kPositions[] = {"top", "center", "bottom"};
constexpr std::string_view kAlignments[] = {"left", "center", "right"};
constexpr std::string_view kDecorationKinds[] = {"sun", "underline"};

// Names must match exactly, including case; the array's length is deduced, so a list can grow
// without a change here.
template <std::size_t N>
bool is_one_of(std::string_view value, const std::string_view (&names)[N]) {
    return std::ranges::find(names, value) != std::end(names);
}

// Both ends belong to the range, and NaN and the infinities are refused whatever the bounds are.
bool within(double value, double low, double high) { return std::isfinite(value) && low <= value && value <= high; }

// An absent value passes, since it means the record does not set that property; only a present one
// is measured.
Result<void> check_optional_range(std::string_view label, const std::optional<double>& value, double low,
                                  double high) {
    if (value) return check_range(label, *value, low, high);
    return {};
}

Result<void> check_size(std::uint32_t side) {
    return ensure_condition(side >= 320 && side <= 2560, "封面尺寸需为 320–2560");
}

// Characters are scalar values; the lines are the pieces between line feeds.
Result<void> check_text_length(std::string_view text) {
    // Line feeds count towards the 120 as well, while a multi-byte character counts once.
    return ensure_condition(count_scalar_values(text) <= 120, "封面文字最多 120 字");
}

Result<void> check_text_lines(std::string_view text) {
    // Pieces are one more than line feeds: empty text is one line, five line feeds give the
    // permitted six, and a trailing line feed opens a further, empty line.
    return ensure_condition(std::ranges::count(text, '\n') + 1 <= 6, "封面文字最多手动分成 6 行");
}

Result<void> check_text_shift(const std::optional<double>& shift) {
    // The limit applies in both directions, so -0.4 and 0.4 still pass.
    if (shift) return ensure_condition(std::isfinite(*shift) && std::abs(*shift) <= 0.4, "文字位置超出范围");
    return {};
}

Result<void> check_picture_placement(const Cover& cover) {
    // All four values share one message, so the caller learns that the placement is wrong but not
    // which value caused it.
    constexpr std::string_view message = "封面画面参数超出范围";
    TRY(ensure_condition(within(cover.shade, 0, 0.85), message));
    TRY(ensure_condition(within(cover.zoom, 1, 3), message));
    TRY(ensure_condition(within(cover.offset_x, -1, 1), message));
    return ensure_condition(within(cover.offset_y, -1, 1), message);
}

Result<void> validate_title_typography(const Cover& cover) {
    if (cover.font_family) TRY(validate_font_key(*cover.font_family));
    TRY(check_optional_range("字距", cover.letter_spacing, -0.2, 1));
    TRY(check_optional_range("行高", cover.line_height, 0.5, 4));
    TRY(check_optional_range("文字旋转", cover.rotation, -180, 180));
    TRY(check_optional_range("描边宽度", cover.stroke_width, 0, 0.25));
    TRY(check_optional_range("投影深度", cover.shadow_depth, 0, 0.15));
    // The canvas size goes along because the limits of the frame depend on it.
    return validate_text_box(cover.text_frame, cover.fill_opacity, cover.shadow, cover.width, cover.height);
}

// Width and height are those of the whole cover, not of the subtitle; they bound its frame just as
// they bound the title's. Unlike the title's, the subtitle's font and rotation are always checked
// here, because the style holds them as plain values.
Result<void> validate_subtitle_style(const SubtitleStyle& style, double width, double height) {
    TRY(validate_font_key(style.font_family));
    TRY(validate_text_color(style.color));
    TRY(ensure_condition(style.font_size >= 16 && style.font_size <= 360, "副标题字号无效"));
    TRY(check_range("副标题旋转", style.rotation, -180, 180));
    TRY(check_range("副标题间距", style.gap, 0, 1.5));
    TRY(check_range("副标题位置", style.x, -0.4, 0.4));
    TRY(check_range("副标题位置", style.y, -0.4, 0.4));
    TRY(validate_text_box(style.frame, style.fill_opacity, style.shadow, width, height));
    TRY(check_optional_range("字距", style.letter_spacing, -0.2, 1));
    TRY(check_optional_range("行高", style.line_height, 0.5, 4));
    TRY(check_optional_range("描边宽度", style.stroke_width, 0, 0.25));
    if (style.stroke_color) TRY(validate_text_color(*style.stroke_color));
    return {};
}

Result<void> validate_decorations(const std::vector<Decoration>& decorations) {
    TRY(ensure_condition(decorations.size() <= 8, "最多添加 8 个装饰"));
    // The set holds views into the decorations' own strings, which stay unchanged for as long as
    // it lives.
    std::set<std::string_view> ids;
    for (const Decoration& decoration : decorations) {
        // Ids are measured and compared as bytes.
        const bool fresh = ids.insert(decoration.id).second;
        // Empty, overlong and repeated ids share one message. With ids "a", "b", "a" the third
        // insertion reports no new element, so the check fails there.
        TRY(ensure_condition(!decoration.id.empty() && decoration.id.size() <= 80 && fresh, "装饰 ID 无效或重复"));
        TRY(ensure_condition(is_one_of(decoration.kind, kDecorationKinds), "装饰素材无效"));
        TRY(check_range("装饰位置", decoration.x, 0, 1));
        TRY(check_range("装饰位置", decoration.y, 0, 1));
        TRY(check_range("装饰大小", decoration.width, 0.04, 0.9));
        TRY(check_range("装饰旋转", decoration.rotation, -180, 180));
    }
    return {};
}

}  // namespace

bool is_cover_color(std::string_view color) noexcept {
    // The length is tested first, so an empty string never has its first character read.
    return color.size() == 7 && color[0] == '#' &&
           std::all_of(color.begin() + 1, color.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

Result<void> check_range(std::string_view label, double value, double low, double high) {
    if (within(value, low, high)) return {};
    // The label is shown to the user as the start of the message, so it must read well in front of
    // the fixed ending.
    return Error(std::string(label) + "超出范围");
}

Result<void> validate_font_key(std::string_view key) { return ensure_condition(is_font_key(key), "花字字体无效"); }

Result<void> validate_text_color(std::string_view color) { return ensure_condition(is_cover_color(color), "文字颜色无效"); }

Result<void> validate_text_box(const std::optional<TextFrame>& frame, const std::optional<double>& fill_opacity,
                               const std::optional<Shadow>& shadow, double width, double height) {
    if (frame) {
        // Limits scale with the canvas: at a width of 1280, X may run from -1280 to 2560 and the
        // frame's width from 16 to 2560. A frame may therefore begin outside the picture on either
        // side.
        TRY(check_range("文字 X", frame->x, -width, 2 * width));
        TRY(check_range("文字 Y", frame->y, -height, 2 * height));
        TRY(check_range("文字宽度", frame->width, 16, 2 * width));
        TRY(ensure_condition(is_one_of(frame->align, kAlignments), "文字对齐无效"));
    }
    TRY(check_optional_range("填充不透明度", fill_opacity, 0, 1));
    // Checked whether it is enabled or not: a disabled shadow may be switched on.
    if (shadow) {
        TRY(validate_text_color(shadow->color));
        TRY(check_range("阴影不透明度", shadow->opacity, 0, 1));
        TRY(check_range("阴影 X", shadow->x, -256, 256));
        TRY(check_range("阴影 Y", shadow->y, -256, 256));
        TRY(check_range("阴影模糊", shadow->blur, 0, 128));
    }
    return {};
}

// Absent subtitle style and absent decorations pass unchecked. Validation of the size has to come
// first, as the frames are measured against it.
Result<void> validate_cover_typography(const Cover& cover) {
    TRY(validate_title_typography(cover));
    if (cover.subtitle_style) TRY(validate_subtitle_style(*cover.subtitle_style, cover.width, cover.height));
    if (cover.decorations) TRY(validate_decorations(*cover.decorations));
    return {};
}

Result<Cover> validate_cover(const Json& value) {
    Result<Cover> read = deserialize_cover(value);
    // The reader's error is moved out and wrapped, so its detail survives under the general
    // message.
    if (!read) return std::move(read).error().wrap("封面参数无效");
    const Cover& cover = *read;
    // Size comes before everything else because the later text box checks derive their bounds from
    // width and height.
    TRY(check_size(cover.width));
    TRY(check_size(cover.height));
    TRY(check_text_length(cover.title));
    TRY(check_text_length(cover.subtitle));
    TRY(check_text_lines(cover.title));
    TRY(check_text_lines(cover.subtitle));
    TRY(ensure_condition(is_one_of(cover.template_name, kTemplates), "封面模板无效"));
    TRY(ensure_condition(is_one_of(cover.position, kPositions), "标题位置无效"));
    TRY(ensure_condition(cover.font_size >= 24 && cover.font_size <= 360, "标题字号无效"));
    TRY(ensure_condition(is_cover_color(cover.color), "标题颜色无效"));
    if (cover.stroke_color) TRY(ensure_condition(is_cover_color(*cover.stroke_color), "描边颜色无效"));
    TRY(check_text_shift(cover.text_x));
    TRY(check_text_shift(cover.text_y));
    TRY(check_picture_placement(cover));
    TRY(validate_cover_typography(cover));
    // The deserialized cover is returned unaltered: the checks neither clamp nor fill in values.
    return read;
}

}  // namespace vantrel::cover
