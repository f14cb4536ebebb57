/*
 * Builds the schema node from the leaves up: the track, clip and caption nodes are made first,
 * then moved into the arrays of the root node. Each node pairs its known members with a list of
 * those that must be present, so a new mandatory member has to be added in both places. A member
 * named only in the first list is optional.
 */
#include "tools/timeline_input_schema.h"

namespace vantrel::tools {

// Items and the root lack additionalProperties, so stored fields the schema
// does not name still pass.
Json timeline_input_schema(const SharedSchemaNodes& nodes) {
    // role is the one optional member of a track. When present it can only be "graphics", so an
    // ordinary track leaves it out instead of sending an empty text.
    Json track = required_first_object_schema(schema_node({
                                                  {"id", nodes.string_schema()},
                                                  {"name", nodes.string_schema()},
                                                  {"kind", enum_schema({"video", "audio"})},
                                                  {"enabled", nodes.boolean_schema()},
                                                  {"muted", nodes.boolean_schema()},
                                                  {"role", enum_schema({"graphics"})},
                                              }),
                                              {"id", "name", "kind", "enabled", "muted"});
    // Only fadeIn and fadeOut may be left out. Each member is described alone, so a relation
    // between two of them, such as in coming before out, is not expressed by this node.
    Json clip = required_first_object_schema(
        schema_node({
            {"id", nodes.string_schema()},
            {"assetId", nodes.string_schema()},
            {"trackId", nodes.string_schema()},
            {"label", nodes.string_schema()},
            {"at", nodes.number_schema()},
            {"in", nodes.number_schema()},
            {"out", nodes.number_schema()},
            {"enabled", nodes.boolean_schema()},
            {"gain", nodes.number_schema()},
            {"x", nodes.number_schema()},
            {"y", nodes.number_schema()},
            {"scale", nodes.number_schema()},
            {"fadeIn", nodes.number_schema()},
            {"fadeOut", nodes.number_schema()},
        }),
        {"id", "assetId", "trackId", "label", "at", "in", "out", "enabled", "gain", "x", "y", "scale"});
    // A caption needs all four members, although the captions array itself is optional in the
    // root.
    Json caption = required_first_object_schema(schema_node({
                                                    {"id", nodes.string_schema()},
                                                    {"start", nodes.number_schema()},
                                                    {"end", nodes.number_schema()},
                                                    {"text", nodes.string_schema()},
                                                }),
                                                {"id", "start", "end", "text"});
    // captions and captionTrackName may be missing. tracks and clips must be present, but being
    // required says nothing about their length.
    return required_first_object_schema(schema_node({
                                            {"width", nodes.positive_integer_schema()},
                                            {"height", nodes.positive_integer_schema()},
                                            {"fps", nodes.positive_integer_schema()},
                                            {"captionTrackName", nodes.string_schema()},
                                            {"tracks", array_schema(std::move(track))},
                                            {"clips", array_schema(std::move(clip))},
                                            {"captions", array_schema(std::move(caption))},
                                        }),
                                        {"width", "height", "fps", "tracks", "clips"});
}

}  // namespace vantrel::tools
