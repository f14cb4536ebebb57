#include "desktop/native_operation_groups.h"
#include "tools/dispatch_tool.h"

namespace vantrel::desktop {
namespace {

// One tool for an unbound caller; `arguments` as received, null when absent.
Task<Result<Json>> tool_operation(const NativeCall& call) {
    std::string name = CO_TRY(required_text(call, "name"));
    const Json* given = json_member(call.args, "arguments");
    Json arguments = given ? *given : Json();
    co_return co_await tools::dispatch_tool(std::move(arguments), std::move(name), std::nullopt);
}

}  // namespace

std::vector<NativeOperation> project_operations() {
    std::vector<NativeOperation> operations = operations_not_built({"bootstrap", "refresh"});
    operations.push_back({"tool", tool_operation});
    for (NativeOperation& operation :
         operations_not_built({"agentToolCatalog", "createProject", "renameProject", "deleteProject", "renameAsset",
                               "removeAsset", "importVideo", "edit", "setTimeline", "undo", "projectStorage",
                               "chooseProjectDirectory", "resetProjectDirectory"}))
        operations.push_back(operation);
    return operations;
}

}  // namespace vantrel::desktop
