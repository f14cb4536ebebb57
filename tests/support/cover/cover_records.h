#pragma once
// Cover records for tests: the smallest valid cover of a size, with members
// replaced or added, and a group of such covers.

#include <cstdint>
#include <initializer_list>

#include "base/json.h"

namespace vantrel::testing {

// A valid "minimal" cover without background; `members` replace or add.
Json test_cover(std::uint32_t width, std::uint32_t height, const Json& members = Json::object());

// {activeSize, variants} of test covers of the given sizes ({width, height}).
Json test_cover_group(const char* active_size, std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> sizes);

// The cover's size key, "W:H".
std::string size_key(std::uint32_t width, std::uint32_t height);

}  // namespace vantrel::testing
