#pragma once
// Storing a whole cover group in the project: one project transaction that
// sets "coverGroup" and, from its active variant, "cover". Blocking (the
// transaction may wait for the project's lock): async callers run it on the
// blocking pool.

#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::cover {

// The group is read and checked (deserialize_cover_group) before the project
// is locked; under the lock each distinct background is resolved once. The
// result is the document as written, after which "project-changed" is
// emitted. Fails with the group's, the transaction's or a background's
// message; the project is then unchanged.
Result<Json> save_cover_group(std::string_view project_id, std::uint64_t expected_revision, const Json& group);

}  // namespace vantrel::cover
