// The renderer's schema files describe the parameter and scene records to
// agents: every member, element kind and edit operation must be there.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/files.h"
#include "tests/support/json_keys.h"
#include "tests/support/source_tree.h"

namespace vantrel {
namespace {

// Reads from the motion folder of the source tree, so the test judges the files as they stand
// there. A file that cannot be read or parsed is a failure at this point.
Json committed(const char* name) { return MUST(read_json_file(testing::source_tree_path(std::string("motion/") + name))); }

using testing::member_names;

// Follows "#/$defs/<name>" references within the scene schema.
const Json& resolved(const Json& document, const Json& node) {
    // The prefix is cut off by length, so "#/$defs/text" gives "text" and other forms of reference
    // are not supported. One step is followed: a definition that is itself a reference comes back
    // as it is. The result points into `document` or `node`, which must outlive it, and the named
    // definition must exist because [] on a const Json does not check.
    const std::string* ref = json_string_member(node, "$ref");
    if (!ref) return node;
    return document["$defs"][ref->substr(std::string("#/$defs/").size())];
}

// The members an element kind's node declares, its bases' first.
std::vector<std::string> element_members(const Json& document, const Json& kind) {
    std::vector<std::string> members;
    // A kind without allOf gets an empty list and is left with its own members. Names from bases
    // are added unchecked, so a member declared by two bases appears twice and fails the
    // comparison later.
    for (const Json& base : kind.value("allOf", Json::array()))
        for (const std::string& key : member_names(resolved(document, base)["properties"])) members.push_back(key);
    // A kind may declare a base's member again, for example to narrow it; such a name counts once.
    for (const std::string& key : member_names(kind["properties"]))
        if (std::find(members.begin(), members.end(), key) == members.end()) members.push_back(key);
    return members;
}

TEST(MotionSchemaFiles, ParameterSchemaNamesEveryMemberOfTheRecords) {
    const Json schema = committed("schema.json");
    const Json& properties = schema["properties"];
    // The names are compared in the order of the file, so a new parameter has to be added here at
    // the same place as in the schema.
    EXPECT_EQ(member_names(properties),
              (std::vector<std::string>{"text", "subtitle", "accent", "theme", "mode", "placement", "fontScale",
                                        "radius", "source", "imageAssetId", "secondImageAssetId", "value", "from",
                                        "prefix", "suffix", "decimals", "items", "motion", "overlays", "scene"}));
    EXPECT_EQ(member_names(properties["items"]["items"]["properties"]),
              (std::vector<std::string>{"label", "detail", "value", "checked"}));
    EXPECT_EQ(member_names(properties["motion"]["properties"]),
              (std::vector<std::string>{"entrance", "easing", "direction", "enterDuration", "exitDuration", "delay",
                                        "stagger", "distance", "counterDuration"}));
    EXPECT_EQ(member_names(properties["overlays"]["items"]["properties"]),
              (std::vector<std::string>{"id", "type", "text", "x", "y", "width", "height", "color", "fontSize",
                                        "start", "end"}));
    // Closed records: the parameters, items, motion and overlays.
    for (const Json* record : {&schema, &properties["items"]["items"], &properties["motion"],
                               &properties["overlays"]["items"]})
        EXPECT_EQ((*record)["additionalProperties"], false);
    // The comparison is with the whole list, so making a second parameter required fails here as
    // well.
    EXPECT_EQ(schema["required"], Json::array({"text"}));
}

TEST(MotionSchemaFiles, SceneSchemaNamesEveryElementKindAndEditOperation) {
    const Json document = committed("scene-schema.json");
    const Json& defs = document["$defs"];
    // The scene may be written in place or as a reference; resolved returns a node without a
    // reference unchanged.
    EXPECT_EQ(member_names(resolved(document, document["scene"])["properties"]),
              (std::vector<std::string>{"version", "name", "width", "height", "background", "gradients", "elements"}));

    // These 18 members are expected of each kind, wherever the schema declares them, and are
    // joined below with the kind's own.
    const std::vector<std::string> common = {"id",      "type",   "x",       "y",       "width",  "height",
                                             "rotation", "scale", "scaleX",  "scaleY",  "anchorX", "anchorY",
                                             "opacity", "reveal", "start",   "end",     "keyframes", "clip"};
    // Only what a kind has beyond the common members is listed. A kind that the schema adds needs
    // a row here, since the lookup with at() throws for an unknown name.
    const std::map<std::string, std::vector<std::string>> further = {
        {"text", {"fontSize", "fontWeight", "color", "align", "lineHeight", "text"}},
        {"number", {"fontSize", "fontWeight", "color", "align", "lineHeight", "value", "decimals", "prefix", "suffix"}},
        {"rect", {"fill", "stroke", "strokeWidth", "radius"}},
        {"ellipse", {"fill", "stroke", "strokeWidth"}},
        {"line", {"stroke", "strokeWidth", "arrowSize"}},
        {"arrow", {"stroke", "strokeWidth", "arrowSize"}},
        {"path", {"fill", "stroke", "strokeWidth", "d", "viewBox"}},
        {"image", {"assetId", "fit", "crop"}},
        {"chart", {"chartType", "data", "color", "textColor", "gridColor", "fontSize", "strokeWidth", "minValue",
                   "maxValue", "decimals", "suffix", "showValues", "sequential", "innerRadius"}},
        {"group", {"children"}},
    };
    // The loop checks only the kinds it meets, so one that vanished from the schema would go
    // unnoticed there. Collecting the names and comparing the set at the end catches it.
    std::set<std::string> kinds;
    for (const Json& alternative : defs["element"]["oneOf"]) {
        const Json& kind = resolved(document, alternative);
        const Json& type = kind["properties"]["type"];
        // One alternative can stand for several kinds through an enum. A single const is wrapped
        // in a list so that both forms go through the same loop.
        const Json names = type.contains("const") ? Json::array({type["const"]}) : type["enum"];
        // This keyword also takes account of members that come in through allOf. With
        // additionalProperties, the kind's own node would reject those of its bases.
        EXPECT_EQ(kind["unevaluatedProperties"], false);
        for (const Json& name : names) {
            SCOPED_TRACE(name.get<std::string>());
            kinds.insert(name.get<std::string>());
            std::vector<std::string> expected = common;
            // For "rect" this gives the 18 common names and 4 of its own, 22 in all.
            for (const std::string& member : further.at(name.get<std::string>())) expected.push_back(member);
            std::vector<std::string> declared = element_members(document, kind);
            // Both sides are sorted because the order of declaration does not matter for elements,
            // unlike for the parameters. Sorting keeps duplicates, so a name declared twice still
            // fails.
            std::sort(expected.begin(), expected.end());
            std::sort(declared.begin(), declared.end());
            EXPECT_EQ(declared, expected);
        }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"text", "number", "rect", "ellipse", "line", "arrow", "path", "image",
                                            "chart", "group"}));
    // Ten of the common members can be animated, and "value" is added for numbers. The anchors,
    // for instance, are not among them.
    EXPECT_EQ(member_names(defs["keyframe"]["properties"]["values"]["properties"]),
              (std::vector<std::string>{"x", "y", "width", "height", "rotation", "scale", "scaleX", "scaleY",
                                        "opacity", "reveal", "value"}));

    const Json& edit = resolved(document, document["edit"]);
    EXPECT_EQ(edit["additionalProperties"], false);
    EXPECT_EQ(member_names(edit["properties"]), (std::vector<std::string>{"scenePatch", "operations"}));
    // Compared with the scene itself, the patch lacks "version" and "elements": elements are
    // changed through the operations, and the version cannot be patched.
    EXPECT_EQ(member_names(edit["properties"]["scenePatch"]["properties"]),
              (std::vector<std::string>{"name", "width", "height", "background", "gradients"}));
    std::vector<std::string> operations;
    for (const Json& operation : edit["properties"]["operations"]["items"]["oneOf"]) {
        // Each alternative is told apart by the constant in its "op" member, so an operation
        // without one cannot pass. The names are collected in the order of the file.
        operations.push_back(operation["properties"]["op"]["const"].get<std::string>());
        EXPECT_EQ(operation["additionalProperties"], false);
    }
    EXPECT_EQ(operations, (std::vector<std::string>{"add", "update", "remove"}));
}

}  // namespace
}  // namespace vantrel
