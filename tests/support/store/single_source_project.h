#pragma once
// A project made through the store, as an import leaves it, showing one
// asset whole.

#include <string>

#include "base/json.h"

namespace vantrel::testing {

// A project at revision 3 whose timeline shows `asset` whole on "v1";
// returns its id.
std::string single_source_project(const Json& asset);

}  // namespace vantrel::testing
