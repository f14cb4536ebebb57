#pragma once
// Changes of a project's edit as a whole: a new timeline, a new cut list for
// a single-source project, and undo of the newest recorded change.

#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "store/locked_project.h"

namespace vantrel::store {

// Validates `timeline` against the document's assets under the lock and
// stores it with a history entry; tracks that only the previous timeline's
// clips used are pruned.
Result<Json> set_timeline(std::string_view project_id, std::uint64_t expected_revision, std::string_view reason,
                          Json timeline);
// The same on a project already opened for this change.
Result<Json> set_timeline(LockedProject project, std::uint64_t expected_revision, std::string_view reason,
                          Json timeline);

// Rebuilds the clips of a single-source project from 1 to 200 segments, at
// least one enabled, then stores them through set_timeline. Fails with
// "复杂项目请使用多轨工具", "片段无效" or "至少保留一个片段" first.
Result<Json> set_segments(std::string_view project_id, std::uint64_t expected_revision, const Json& segments,
                          std::string_view reason);

// Restores the state saved in the newest history entry and drops the entry;
// "历史无效" or "没有可撤销的操作" when there is none.
Result<Json> undo(std::string_view project_id, std::uint64_t expected_revision);

}  // namespace vantrel::store
