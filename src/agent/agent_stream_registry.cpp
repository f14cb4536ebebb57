#include "agent/agent_stream_registry.h"

#include <map>
#include <memory>
#include <mutex>

#include "store/agent_workspace.h"
#include "store/project_document.h"

namespace vantrel::agent {

namespace {

struct OpenStores {
    std::mutex mutex;
    std::map<std::filesystem::path, std::unique_ptr<AgentStreamStore>> stores;
};

// Never destroyed: a store, with its owner lock, lives as long as the process.
OpenStores& open_stores() {
    static OpenStores* const registry = new OpenStores();
    return *registry;
}

}  // namespace

Result<void> visit_agent_stream(std::string_view project_id, const std::function<void(AgentStreamStore&)>& step) {
    TRY(store::read_project_document(project_id));
    const std::filesystem::path directory = TRY(store::agent_workspace_dir(project_id)) / "ui-stream";
    OpenStores& registry = open_stores();
    const std::lock_guard lock(registry.mutex);
    auto found = registry.stores.find(directory);
    if (found == registry.stores.end()) {
        // A failed opening leaves nothing behind; the next operation tries anew.
        auto opened = TRY(open_agent_stream(directory));
        found = registry.stores.emplace(directory, std::move(opened)).first;
    }
    step(*found->second);
    return {};
}

}  // namespace vantrel::agent
