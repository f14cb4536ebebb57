#pragma once
// The member names of a JSON object in stored order, for tests of member order.

#include <string>
#include <vector>

#include "base/json.h"

namespace vantrel::testing {

inline std::vector<std::string> member_names(const Json& object) {
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) names.push_back(key);
    return names;
}

}  // namespace vantrel::testing
