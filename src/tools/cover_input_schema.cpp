/*
 * Builds the JSON schema of one editable cover, which the cover tools embed in their own argument
 * schemas. Small helpers each return one nested piece, such as the background, a text frame or a
 * shadow, and cover_input_schema puts them together. Several pieces serve both the cover and its
 * subtitle style, so one edit can change two places in the result. Nested records are closed,
 * while the cover itself and the background variants do not forbid extra keys.
 */
#include "tools/cover_input_schema.h"

#include "tools/schema_nodes.h"

namespace vantrel::tools {
namespace {

// Integer bounds are given as 1u or -1 and print as 1, decimal ones as 1.0.
Json bounded_number(Json minimum, Json maximum) {
    // Both bounds are inclusive in JSON Schema, so a range of 0 to 1 accepts exactly 0 and exactly
    // 1.
    return bounded_schema("number", std::move(minimum), std::move(maximum));
}

// A nested cover record: "type", "additionalProperties" false, "required", "properties".
Json closed_object(std::initializer_list<std::string_view> required, Json properties) {
    // A field in properties but not in required is optional; a field in neither is refused. A name
    // in required that is missing from properties could not be satisfied at all, as the closed
    // record would refuse it.
    return schema_node({{"type", "object"},
                        {"additionalProperties", false},
                        {"required", string_array(required)},
                        {"properties", std::move(properties)}});
}

// Built locally because cover_input_schema takes no SharedSchemaNodes to borrow a UUID node from.
Json uuid_node() { return schema_node({{"type", "string"}, {"format", "uuid"}}); }

// Used by both the cover and the subtitle style, so a font added here becomes valid in both.
Json font_family_node() { return enum_schema({"sans", "bobo", "wenkai", "serif"}); }

// Each object branch fixes kind to a different constant, so a value can match at most one of them.
// For example, {"kind": "asset", "assetId": "a1"} fails the frame, builtin and library branches on
// kind and passes the asset branch. A new source needs its own kind.
Json background_node() {
    Json branches = Json::array();
    // Null is a value of its own here. As the cover requires background, a caller who wants none
    // must send null rather than drop the key.
    branches.push_back(typed_schema("null"));
    // The frame branch needs its time and revision as well as its id, so the background records
    // which state of the timeline the picture shows. Revisions start at 1, so 0 is refused.
    branches.push_back(
        open_object_schema(schema_node({{"kind", const_schema("frame")},
                                        {"id", uuid_node()},
                                        {"seconds", typed_schema("number")},
                                        {"revision", schema_node({{"type", "integer"}, {"minimum", 1u}})}}),
                           {"kind", "id", "seconds", "revision"}));
    branches.push_back(open_object_schema(
        schema_node({{"kind", const_schema("asset")}, {"assetId", typed_schema("string")}}), {"kind", "assetId"}));
    // The id here is one of two fixed names, unlike the UUID that the frame branch expects under
    // the same key; kind decides which rule applies.
    branches.push_back(open_object_schema(
        schema_node({{"kind", const_schema("builtin")}, {"id", enum_schema({"lifestyle", "travel"})}}),
        {"kind", "id"}));
    branches.push_back(open_object_schema(schema_node({{"kind", const_schema("library")}, {"templateId", uuid_node()}}),
                                          {"kind", "templateId"}));
    return schema_node({{"anyOf", std::move(branches)}});
}

// All four fields must be sent together, and the closed record has no place for a height. Only
// width is bounded; x and y accept any number.
Json text_frame_node() {
    return closed_object({"x", "y", "width", "align"},
                         schema_node({{"x", typed_schema("number")},
                                      {"y", typed_schema("number")},
                                      {"width", bounded_number(16u, 5120u)},
                                      {"align", enum_schema({"left", "center", "right"})}}));
}

// A shadow that is sent needs all six fields, even with enabled set to false; leaving out the
// whole shadow is the shorter way, since both users of this node list it as optional. Offsets may
// be negative, blur may not.
Json shadow_node() {
    return closed_object({"enabled", "color", "opacity", "x", "y", "blur"},
                         schema_node({{"enabled", typed_schema("boolean")},
                                      {"color", typed_schema("string")},
                                      {"opacity", bounded_number(0u, 1u)},
                                      {"x", bounded_number(-256, 256u)},
                                      {"y", bounded_number(-256, 256u)},
                                      {"blur", bounded_number(0u, 128u)}}));
}

// An empty list is valid, as only maxItems is set. Position runs from 0 to 1, but width has a
// floor above zero: 0.5 fits, while 0.02 is below 0.04 and is refused.
Json decorations_node() {
    Json decoration = closed_object({"id", "kind", "x", "y", "width", "rotation", "visible"},
                                    schema_node({{"id", typed_schema("string")},
                                                 {"kind", enum_schema({"sun", "underline"})},
                                                 {"x", bounded_number(0u, 1u)},
                                                 {"y", bounded_number(0u, 1u)},
                                                 {"width", bounded_number(0.04, 0.9)},
                                                 {"rotation", bounded_number(-180, 180u)},
                                                 {"visible", typed_schema("boolean")}}));
    return schema_node({{"type", "array"}, {"maxItems", 8u}, {"items", std::move(decoration)}});
}

}  // namespace

// Takes no arguments and builds a new schema on each call, so a caller that needs it several times
// does best to keep the result and copy it.
Json cover_input_schema() {
    // The subtitle style reuses these cover-level nodes: a change to one is a
    // change to both.
    const Json letter_spacing = bounded_number(-0.2, 1.0);
    // Like its neighbours, this node is read twice, first for the subtitle style and then for the
    // cover, so neither use may move it away.
    const Json line_height = bounded_number(0.5, 4.0);
    const Json stroke_width = bounded_number(0.0, 0.25);
    // The bounds are whole-number literals, unlike the three nodes above. Writing 0.0 and 1.0
    // would accept the same values but change the printed schema.
    const Json fill_opacity = bounded_number(0u, 1u);

    // The first eight fields are required and the other seven optional, so a subtitle style
    // without frame or shadow is still valid. Its font size may go down to 16, where the cover's
    // own stops at 24: a size of 20 fits here but not on the cover.
    Json subtitle_style = closed_object({"fontFamily", "fontSize", "color", "rotation", "paper", "gap", "x", "y"},
                                        schema_node({
                                            {"fontFamily", font_family_node()},
                                            {"fontSize", bounded_schema("integer", 16u, 360u)},
                                            {"color", typed_schema("string")},
                                            {"rotation", bounded_number(-180, 180u)},
                                            {"paper", typed_schema("boolean")},
                                            {"gap", bounded_number(0u, 1.5)},
                                            {"x", bounded_number(-0.4, 0.4)},
                                            {"y", bounded_number(-0.4, 0.4)},
                                            {"frame", text_frame_node()},
                                            {"shadow", shadow_node()},
                                            {"strokeColor", typed_schema("string")},
                                            {"letterSpacing", letter_spacing},
                                            {"lineHeight", line_height},
                                            {"strokeWidth", stroke_width},
                                            {"fillOpacity", fill_opacity},
                                        }));

    // Width and height are limited one by one, not as a ratio: 1080 by 1920 fits, and 300 by 1920
    // fails on width. Zoom starts at 1, so a cover can enlarge its background but not shrink it.
    // The order of the entries need not follow the required list, which is kept separately below.
    Json properties = schema_node({
        {"width", bounded_schema("integer", 320u, 2560u)},
        {"height", bounded_schema("integer", 320u, 2560u)},
        {"title", typed_schema("string")},
        {"subtitle", typed_schema("string")},
        {"template", enum_schema({"bold", "minimal", "band", "cream", "handwritten", "neon", "editorial", "retro"})},
        {"position", enum_schema({"top", "center", "bottom"})},
        {"fontSize", bounded_schema("integer", 24u, 360u)},
        {"color", typed_schema("string")},
        {"shade", bounded_number(0u, 0.85)},
        {"zoom", bounded_number(1u, 3u)},
        {"offsetX", bounded_number(-1, 1u)},
        {"offsetY", bounded_number(-1, 1u)},
        {"background", background_node()},
        {"fontFamily", font_family_node()},
        {"letterSpacing", letter_spacing},
        {"lineHeight", line_height},
        {"rotation", bounded_number(-180.0, 180.0)},
        {"strokeWidth", stroke_width},
        {"shadowDepth", bounded_number(0.0, 0.15)},
        {"subtitleStyle", std::move(subtitle_style)},
        {"textFrame", text_frame_node()},
        {"shadow", shadow_node()},
        {"fillOpacity", fill_opacity},
        {"decorations", decorations_node()},
        {"strokeColor", typed_schema("string")},
        {"textX", bounded_number(-0.4, 0.4)},
        {"textY", bounded_number(-0.4, 0.4)},
    });

    // Thirteen fields are required; the later additions such as textFrame, shadow and decorations
    // are not, so a cover without them still fits. Making one of them required would refuse such
    // covers in every tool that embeds this schema. No additionalProperties entry is set at this
    // level, unlike in closed_object, so unknown top-level keys pass.
    return schema_node(
        {{"type", "object"},
         {"required", string_array({"width", "height", "title", "subtitle", "template", "position", "fontSize", "color",
                                    "shade", "zoom", "offsetX", "offsetY", "background"})},
         {"properties", std::move(properties)}});
}

}  // namespace vantrel::tools
