#pragma once
// A story plan cuts a single-source project down by its transcript: kept
// sections from one utterance or word to another, optional removed ranges
// that must not touch them, and a summary of the edit.

#include "base/json.h"
#include "base/result.h"

namespace vantrel::content {

// Checks `plan` against its project and the first asset's transcript. Without
// `apply`: {summary, segments, revision, joins} and nothing changes. With it:
// stores the segments, keeps the plan as story-plan-<revision>.json beside
// project.json and returns the new document. Blocks on the project lock.
Result<Json> check_or_apply_story_plan(const Json& plan, bool apply);

// {left, right} for each two consecutive segments, in list order.
Json build_joins(const Json& segments);

}  // namespace vantrel::content
