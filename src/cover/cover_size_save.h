#pragma once
// Saving one cover size: the cover joins the project's stored variants
// (replacing the variant of its size) and becomes the active one; every
// other size is kept. Blocking, like save_cover_group which writes it.

#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::cover {

// validate_cover's message comes first, before anything is read. A "cover"
// stored before groups existed, with integer sizes, joins the group under
// its own size unless that size is already there. The result is
// save_cover_group's.
Result<Json> set_cover(std::string_view project_id, std::uint64_t expected_revision, const Json& cover);

}  // namespace vantrel::cover
