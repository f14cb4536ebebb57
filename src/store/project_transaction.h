#pragma once
// The one road by which an existing project changes: a read-modify-write of
// project.json under the project.json.lock directory (which excludes other
// processes too), with a revision check, a one-time first-schema backup, the
// undo history, and the render revision. Blocks: waits up to about 2 s for
// the lock, so async callers run it on the blocking pool.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "store/locked_project.h"

namespace vantrel::store {

// What the transaction refreshes after the operation's own step.
enum class MirrorRefresh {
    none,                      // rename, delete
    legacy_fields,             // undo: sync_legacy_fields only
    tracks_and_legacy_fields,  // every other change: prune_tracks, then sync_legacy_fields
};

struct TransactionOptions {
    bool record_history = true;
    MirrorRefresh refresh = MirrorRefresh::tracks_and_legacy_fields;
};

// The operation's own step: checks its arguments against the document read
// under the lock and changes it in memory, or fails with its message (then
// nothing is written).
using TransactionStep = std::function<Result<void>(Json& document)>;

// Result: the new document as written. Fails with the lookup and read errors,
// "项目正在被其他操作使用，请稍后重试", "项目已被其他操作更新，请刷新后重试",
// "无效历史", the step's message, or the write error; project.json is then
// unchanged. The lock is removed on every way out.
Result<Json> project_transaction(std::string_view project_id, std::uint64_t expected_revision,
                                 std::string_view reason, const TransactionOptions& options,
                                 const TransactionStep& step);

// The same on a project its caller has already opened: the document read
// under that lock is the one changed, and the lock goes when this returns.
Result<Json> project_transaction(LockedProject project, std::uint64_t expected_revision, std::string_view reason,
                                 const TransactionOptions& options, const TransactionStep& step);

}  // namespace vantrel::store
