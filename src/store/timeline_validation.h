#pragma once
// The one gate every new or changed timeline passes before it is stored or
// rendered. The first broken rule ends validation with its message, which the
// front end translates by its own table, so the texts are a contract.

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// Canvas, frame rate, tracks, clips against `assets`, overlaps per track,
// total length, caption row name and captions, in that order. Reads only.
Result<void> validate_timeline(const Json& timeline, const Json& assets);

}  // namespace vantrel::store
