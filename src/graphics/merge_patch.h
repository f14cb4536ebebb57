#pragma once
// JSON Merge Patch (RFC 7396) as animation parameters are edited, with a
// guard against member names that would reach a script object's prototype
// in the renderer.

#include "base/json.h"
#include "base/result.h"

namespace vantrel::graphics {

// Merges `patch` into `target` in place: a non-object patch replaces the
// target, null removes a member (the target's last member takes its place),
// anything else merges recursively. "__proto__", "constructor" and
// "prototype" fail with "无效参数字段"; a failure may leave `target` half
// merged, so callers merge into a copy.
Result<void> apply_merge_patch(Json& target, const Json& patch);

}  // namespace vantrel::graphics
