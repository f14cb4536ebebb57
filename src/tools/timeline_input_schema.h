#pragma once
// The schema node of a whole timeline, as set_timeline publishes it.

#include "base/json.h"
#include "tools/schema_nodes.h"

namespace vantrel::tools {

// A new node: the root with width, height, fps, captionTrackName and the
// tracks, clips and captions arrays.
Json timeline_input_schema(const SharedSchemaNodes& nodes);

}  // namespace vantrel::tools
