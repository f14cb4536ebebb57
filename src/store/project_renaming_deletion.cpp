/*
 * Changes one field of the project document through project_transaction, which receives the
 * expected revision and a function that edits the document. Renaming replaces `name` after
 * checking it; deletion only sets a timestamp, which normalize_project_document later takes as the
 * sign to refuse the document.
 */
#include "store/project_renaming_deletion.h"

#include <string>

#include "base/json_fields.h"
#include "base/time.h"
#include "base/unicode.h"
#include "store/project_creation.h"
#include "store/project_transaction.h"

namespace vantrel::store {

namespace {

constexpr TransactionOptions kWithoutHistory{.record_history = false, .refresh = MirrorRefresh::none};

}  // namespace

Result<Json> rename_project(std::string_view project_id, std::uint64_t expected_revision, const Json& arguments) {
    return project_transaction(project_id, expected_revision, "重命名项目", kWithoutHistory,
                               [&arguments](Json& document) -> Result<void> {
                                   const std::string_view name = trim_white_space(TRY(require_string_field(arguments, "name")));
                                   // Counted in scalar values after trimming, not in bytes: 120
                                   // Chinese characters of three UTF-8 bytes each take 360 bytes
                                   // and still pass.
                                   if (name.empty() || count_scalar_values(name) > kMaxProjectNameLength)
                                       return Error("项目名称无效");
                                   document["name"] = std::string(name);
                                   return {};
                               });
}

Result<Json> delete_project(std::string_view project_id, std::uint64_t expected_revision) {
    return project_transaction(project_id, expected_revision, "删除项目", kWithoutHistory, [](Json& document) -> Result<void> {
        // Any value but null marks the project as deleted.
        document["deletedAt"] = now_rfc3339();
        return {};
    });
}

}  // namespace vantrel::store
