/*
 * Deep-copies the pointed-to values into a new array; every pointer is dereferenced, so none may
 * be null.
 */
#include "base/json_array_copy.h"

namespace vantrel {

Json collect_json_array(const std::vector<const Json*>& values) {
    Json array = Json::array();
    for (const Json* value : values) array.push_back(*value);
    return array;
}

}  // namespace vantrel
