/*
 * Turns a set of scene limits into a JSON object with camel-case keys, copying each value as it
 * stands without checking it.
 */
#include "graphics/scene_limits.h"

namespace vantrel::graphics {

Json scene_limits_json(const SceneLimits& limits) {
    Json record = Json::object();
    record["elements"] = limits.elements;
    record["groupDepth"] = limits.group_depth;
    record["images"] = limits.images;
    record["durationSeconds"] = limits.duration_seconds;
    record["serializedParameterBytes"] = limits.serialized_parameter_bytes;
    return record;
}

}  // namespace vantrel::graphics
