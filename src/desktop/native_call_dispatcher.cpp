/*
 * Finds and runs the body for an operation name. A request passes the update guard, then argument
 * reading, then the lookup, and a successful value has its project history replaced on the way
 * out. The table is filled from the group lists on first use and not changed afterwards, so
 * concurrent calls can read it without a lock.
 */
#include "desktop/native_call_dispatcher.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "base/strip_project_history.h"
#include "desktop/native_operation_groups.h"
#include "desktop/update_phase.h"

namespace vantrel::desktop {
namespace {

class OperationTable {
public:
    OperationTable() {
        for (auto group : {project_operations, media_operations, cover_operations, system_operations,
                           settings_operations, menu_operations, update_operations, cloud_operations,
                           stock_operations, agent_operations}) {
            for (const NativeOperation& operation : group()) {
                // emplace keeps the first entry and reports false for a repeated name, so without
                // this check a duplicate would be dropped unnoticed.
                if (!operation.body || !bodies_.emplace(operation.name, operation.body).second) {
                    std::fprintf(stderr, "native operations: %.*s defined twice or without a body\n",
                                 static_cast<int>(operation.name.size()), operation.name.data());
                    std::abort();
                }
                names_.emplace_back(operation.name);
            }
        }
    }

    NativeOperationBody find(std::string_view name) const {
        const auto found = bodies_.find(name);
        return found == bodies_.end() ? nullptr : found->second;
    }
    const std::vector<std::string>& names() const { return names_; }

private:
    // The names are string literals of the group files.
    std::unordered_map<std::string_view, NativeOperationBody> bodies_;
    // Kept beside the map because an unordered map cannot give back the order of the groups.
    std::vector<std::string> names_;
};

const OperationTable& operation_table() {
    // A local static is initialised once even when several threads arrive together, so the first
    // call that needs the table builds it.
    static const OperationTable table;
    return table;
}

}  // namespace

Task<Result<Json>> dispatch_native_call_operation(std::string operation, Json args) {
    // Tested before the lookup, so even an unknown name gets this error during an installation.
    if (current_update_phase() == "installing") co_return Error("Update installation is in progress");
    const NativeCall call = read_common_arguments(std::move(operation), std::move(args));
    const NativeOperationBody body = operation_table().find(call.operation);
    if (!body) co_return Error("未知操作 " + call.operation);
    // `call` lives in this frame until the body finishes, so bodies can use their reference to it
    // across suspensions.
    Result<Json> answer = co_await body(call);
    // The page undoes through the store and needs only to know whether it
    // can: a document's history, 50 copies of its timeline, stays here.
    if (answer.ok()) answer = project_history_as_can_undo(std::move(answer).value());
    co_return answer;
}

std::vector<std::string> native_operation_names() { return operation_table().names(); }

}  // namespace vantrel::desktop
