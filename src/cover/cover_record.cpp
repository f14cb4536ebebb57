// The members of each cover record in declaration order: one list per
// record serves both its reading and its writing.

#include "cover/cover_record.h"

#include <algorithm>
#include <array>

#include "cover/strict_record.h"

namespace vantrel::cover {

namespace {

// Short names for the two common cases; a member that is written even when absent spells out its
// Presence in its own rule.
constexpr Presence kRequired = Presence::required;
constexpr Presence kOptional = Presence::optional;

// The list is built on the first call and shared from then on; the language makes that first
// construction happen once even when several threads arrive together. The same holds for the other
// rule lists below.
const std::vector<MemberRule<TextFrame>>& text_frame_rules() {
    static const std::vector<MemberRule<TextFrame>> rules{
        member("x", kRequired, &TextFrame::x, read_number),
        member("y", kRequired, &TextFrame::y, read_number),
        member("width", kRequired, &TextFrame::width, read_number),
        member("align", kRequired, &TextFrame::align, read_text),
    };
    return rules;
}

// This pair gives text_frame_rules the shape of a member's reader and writer, so a frame can stand
// as one member of a larger record. Both the cover's "textFrame" and the subtitle's "frame" use
// it, so a change to the rules changes both.
Result<TextFrame> read_text_frame(const Json& value, std::string_view path) {
    return read_record(value, path, text_frame_rules());
}
Json write_text_frame(const TextFrame& frame) { return write_record(frame, text_frame_rules()); }

const std::vector<MemberRule<Shadow>>& shadow_rules() {
    static const std::vector<MemberRule<Shadow>> rules{
        member("enabled", kRequired, &Shadow::enabled, read_boolean),
        member("color", kRequired, &Shadow::color, read_text),
        member("opacity", kRequired, &Shadow::opacity, read_number),
        member("x", kRequired, &Shadow::x, read_number),
        member("y", kRequired, &Shadow::y, read_number),
        member("blur", kRequired, &Shadow::blur, read_number),
    };
    return rules;
}

// Used for the title's shadow and the subtitle's alike. The shadow itself may be absent there, but
// once present it needs all six members, even when "enabled" is false.
Result<Shadow> read_shadow(const Json& value, std::string_view path) {
    return read_record(value, path, shadow_rules());
}
Json write_shadow(const Shadow& shadow) { return write_record(shadow, shadow_rules()); }

const std::vector<MemberRule<Decoration>>& decoration_rules() {
    static const std::vector<MemberRule<Decoration>> rules{
        member("id", kRequired, &Decoration::id, read_text),
        member("kind", kRequired, &Decoration::kind, read_text),
        member("x", kRequired, &Decoration::x, read_number),
        member("y", kRequired, &Decoration::y, read_number),
        member("width", kRequired, &Decoration::width, read_number),
        member("rotation", kRequired, &Decoration::rotation, read_number),
        member("visible", kRequired, &Decoration::visible, read_boolean),
    };
    return rules;
}

Result<Decoration> read_decoration(const Json& value, std::string_view path) {
    return read_record(value, path, decoration_rules());
}

// The list reader takes read_decoration for its elements, so each sticker is held to the same
// strict rules as any other record.
Result<std::vector<Decoration>> read_decorations(const Json& value, std::string_view path) {
    return read_list(value, path, read_decoration);
}

Json write_decorations(const std::vector<Decoration>& decorations) {
    // Starting from an array value makes an empty vector write as [] and not as null. The stickers
    // keep their order in the vector.
    Json list = Json::array();
    for (const Decoration& decoration : decorations) list.push_back(write_record(decoration, decoration_rules()));
    return list;
}

// The first eight members are required as soon as a style is given; the rest may be missing and
// stay empty optionals, which keeps "not given" distinct from a given 0. Members that are records
// themselves pass a writer beside their reader.
const std::vector<MemberRule<SubtitleStyle>>& subtitle_style_rules() {
    static const std::vector<MemberRule<SubtitleStyle>> rules{
        member("fontFamily", kRequired, &SubtitleStyle::font_family, read_text),
        member("fontSize", kRequired, &SubtitleStyle::font_size, read_u32),
        member("color", kRequired, &SubtitleStyle::color, read_text),
        member("rotation", kRequired, &SubtitleStyle::rotation, read_number),
        member("paper", kRequired, &SubtitleStyle::paper, read_boolean),
        member("gap", kRequired, &SubtitleStyle::gap, read_number),
        member("x", kRequired, &SubtitleStyle::x, read_number),
        member("y", kRequired, &SubtitleStyle::y, read_number),
        member("frame", kOptional, &SubtitleStyle::frame, read_text_frame, write_text_frame),
        member("letterSpacing", kOptional, &SubtitleStyle::letter_spacing, read_number),
        member("lineHeight", kOptional, &SubtitleStyle::line_height, read_number),
        member("fillOpacity", kOptional, &SubtitleStyle::fill_opacity, read_number),
        member("strokeColor", kOptional, &SubtitleStyle::stroke_color, read_text),
        member("strokeWidth", kOptional, &SubtitleStyle::stroke_width, read_number),
        member("shadow", kOptional, &SubtitleStyle::shadow, read_shadow, write_shadow),
    };
    return rules;
}

Result<SubtitleStyle> read_subtitle_style(const Json& value, std::string_view path) {
    return read_record(value, path, subtitle_style_rules());
}
Json write_subtitle_style(const SubtitleStyle& style) { return write_record(style, subtitle_style_rules()); }

// "kind" is read before the rest of a background and written first; as a
// rule of reading it only declares the name.
template <typename Kind>
MemberRule<Kind> kind_member() {
    // The reader stores nothing because the name is a static constant of the type, not a field.
    // The rule must still be in the list: without it the strict reading would refuse "kind" as an
    // undeclared member, and writing would lose the member that tells the kinds apart.
    return {"kind", kRequired, [](const Json&, std::string_view, Kind&) -> Result<void> { return {}; },
            [](const Kind&, Json& object) { object["kind"] = std::string(Kind::kind); }};
}

// Declared without a general definition, so a kind that has no specialisation fails at build time
// instead of being read with an empty list. The specialisations must stand before
// read_background_of_kind is instantiated for their kinds.
template <typename Kind>
const std::vector<MemberRule<Kind>>& background_rules();

// The kind is deduced from the return type, so the element type of the vector decides which
// specialisation this is. In each of these lists kind_member comes first, which puts "kind" first
// in the written object.
template <>
const std::vector<MemberRule<FrameBackground>>& background_rules() {
    static const std::vector<MemberRule<FrameBackground>> rules{
        kind_member<FrameBackground>(),
        member("id", kRequired, &FrameBackground::id, read_text),
        member("seconds", kRequired, &FrameBackground::seconds, read_number),
        member("revision", kRequired, &FrameBackground::revision, read_u64),
    };
    return rules;
}

template <>
const std::vector<MemberRule<AssetBackground>>& background_rules() {
    static const std::vector<MemberRule<AssetBackground>> rules{
        kind_member<AssetBackground>(),
        member("assetId", kRequired, &AssetBackground::asset_id, read_text),
    };
    return rules;
}

template <>
const std::vector<MemberRule<BuiltinBackground>>& background_rules() {
    static const std::vector<MemberRule<BuiltinBackground>> rules{
        kind_member<BuiltinBackground>(),
        member("id", kRequired, &BuiltinBackground::id, read_text),
    };
    return rules;
}

template <>
const std::vector<MemberRule<LibraryBackground>>& background_rules() {
    static const std::vector<MemberRule<LibraryBackground>> rules{
        kind_member<LibraryBackground>(),
        member("templateId", kRequired, &LibraryBackground::template_id, read_text),
    };
    return rules;
}

// Reads one known kind and wraps it in the variant. That gives the readers of the different kinds
// one common signature, which the table of kinds needs for its function pointers.
template <typename Kind>
Result<Background> read_background_of_kind(const Json& value, std::string_view path) {
    return Background(TRY(read_record(value, path, background_rules<Kind>())));
}

// One row of the table that leads from a kind's name to its reader. The name views a constant of
// the kind's type, so it stays valid for the whole run.
struct BackgroundKind {
    std::string_view kind;
    Result<Background> (*read)(const Json&, std::string_view);
};

// The pointer argument is never read; it lets the compiler deduce the alternatives of the variant.
// The table therefore has one row per alternative, in the variant's order. A new kind needs its
// struct with a `kind` constant, its specialisation of background_rules and its place in
// Background; the table then follows by itself.
template <typename... Kinds>
constexpr std::array<BackgroundKind, sizeof...(Kinds)> background_kinds(std::variant<Kinds...>*) {
    return {BackgroundKind{Kinds::kind, read_background_of_kind<Kinds>}...};
}

constexpr auto kBackgroundKinds = background_kinds(static_cast<Background*>(nullptr));

// First the kind, wherever it stands, then the members of that kind.
Result<Background> read_background(const Json& value, std::string_view path) {
    // This check comes first because the search for "kind" below expects an object.
    if (!value.is_object()) return wrong_type(value, path, "an object");
    const Json* kind = json_member(value, "kind");
    // A missing kind is reported here, ahead of the record's other members, since without it there
    // is no list of rules to check them against.
    if (!kind) return reader_error("missing member `kind`", path);
    const std::string name = TRY(read_text(*kind, member_path(path, "kind")));
    // The names are compared exactly, so "frame" finds the first row and "Frame" finds none.
    const auto found = std::ranges::find(kBackgroundKinds, name, &BackgroundKind::kind);
    // The whole object is read again by the chosen reader, "kind" included, so a member that
    // belongs to another kind, such as "assetId" in a "frame" background, is refused there.
    if (found != kBackgroundKinds.end()) return found->read(value, path);
    // Reached only for an unknown name. For "video" the message quotes that name and then lists
    // frame, asset, builtin and library, taken from the table so that it cannot fall out of step
    // with the kinds accepted.
    std::vector<std::string_view> kinds;
    for (const BackgroundKind& known : kBackgroundKinds) kinds.push_back(known.kind);
    return reader_error("unknown kind `" + name + "`, expected one of " + quoted_names(kinds),
                        member_path(path, "kind"));
}

// The order of these rules matters twice: it is the order of the written members and it decides
// which missing required member is reported first. With both "title" and "color" missing, "title"
// is named. Moving a line therefore changes stored output and messages.
const std::vector<MemberRule<Cover>>& cover_rules() {
    static const std::vector<MemberRule<Cover>> rules{
        member("width", kRequired, &Cover::width, read_u32),
        member("height", kRequired, &Cover::height, read_u32),
        member("title", kRequired, &Cover::title, read_text),
        member("subtitle", kRequired, &Cover::subtitle, read_text),
        member("template", kRequired, &Cover::template_name, read_text),
        member("position", kRequired, &Cover::position, read_text),
        member("fontSize", kRequired, &Cover::font_size, read_u32),
        member("color", kRequired, &Cover::color, read_text),
        member("strokeColor", kOptional, &Cover::stroke_color, read_text),
        member("textX", kOptional, &Cover::text_x, read_number),
        member("textY", kOptional, &Cover::text_y, read_number),
        member("fontFamily", kOptional, &Cover::font_family, read_text),
        member("letterSpacing", kOptional, &Cover::letter_spacing, read_number),
        member("lineHeight", kOptional, &Cover::line_height, read_number),
        member("rotation", kOptional, &Cover::rotation, read_number),
        member("strokeWidth", kOptional, &Cover::stroke_width, read_number),
        member("shadowDepth", kOptional, &Cover::shadow_depth, read_number),
        member("textFrame", kOptional, &Cover::text_frame, read_text_frame, write_text_frame),
        member("fillOpacity", kOptional, &Cover::fill_opacity, read_number),
        member("shadow", kOptional, &Cover::shadow, read_shadow, write_shadow),
        member("subtitleStyle", kOptional, &Cover::subtitle_style, read_subtitle_style, write_subtitle_style),
        member("decorations", kOptional, &Cover::decorations, read_decorations, write_decorations),
        member("shade", kRequired, &Cover::shade, read_number),
        member("zoom", kRequired, &Cover::zoom, read_number),
        member("offsetX", kRequired, &Cover::offset_x, read_number),
        member("offsetY", kRequired, &Cover::offset_y, read_number),
        member("background", Presence::optional_written_as_null, &Cover::background, read_background,
               serialize_background),
    };
    return rules;
}

}  // namespace

// Checks form and types only. A cover that comes back from here can still hold values outside the
// permitted limits, so code that draws or stores covers starts from validate_cover instead.
Result<Cover> deserialize_cover(const Json& value, std::string_view path) {
    return read_record(value, path, cover_rules());
}

// Uses the very reader that the cover's "background" member uses, so a record accepted alone is
// accepted inside a cover too.
Result<Background> deserialize_background(const Json& value) { return read_background(value, ""); }

Json serialize_cover(const Cover& cover) { return write_record(cover, cover_rules()); }

Json serialize_background(const Background& background) {
    // The visitor receives a const reference, and decay_t strips it to the plain type under which
    // background_rules is specialised. The alternative held by the variant thus picks its own
    // list, and kind_member in that list writes the matching name.
    return std::visit(
        [](const auto& kind) { return write_record(kind, background_rules<std::decay_t<decltype(kind)>>()); },
        background);
}

}  // namespace vantrel::cover
