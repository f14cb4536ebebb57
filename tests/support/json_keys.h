#pragma once
// The member names of a JSON object in stored order, for tests of member
// order, and the "name" members of a list's entries, for tests of lists.

#include <string>
#include <vector>

#include "base/json.h"

namespace vantrel::testing {

inline std::vector<std::string> member_names(const Json& object) {
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) names.push_back(key);
    return names;
}

// The "name" member of each entry of `list`, in its order.
inline std::vector<std::string> entry_names(const Json& list) {
    std::vector<std::string> names;
    for (const Json& entry : list) names.push_back(entry["name"].get<std::string>());
    return names;
}

}  // namespace vantrel::testing
