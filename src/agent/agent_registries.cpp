/*
 * Holds the process-wide tables of turns, kept agents and turn locks behind short locked
 * operations. A turn enters with begin_agent_turn, can be signalled while it runs, and leaves with
 * finish_agent_turn. A kept agent is owned by its table entry; taking it moves that ownership out,
 * so two callers cannot hold the same one. Entries leaving a table are moved out under the lock
 * and destroyed after it, because stopping an agent can take time.
 */
#include "agent/agent_registries.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "agent/pending_permissions.h"
#include "base/uuid.h"
#include "store/agent_workspace.h"
#include "tools/agent_hooks.h"

namespace vantrel::agent {

namespace {

// Never destroyed: dropping a kept agent at exit would reach a runtime
// that is already gone.
template <typename Map>
struct Guarded {
    std::mutex mutex;
    Map entries;
};

// std::less<> lets callers search with a string_view without building a std::string first.
Guarded<std::map<std::string, ActiveTurn, std::less<>>>& turns() {
    static auto* registry = new Guarded<std::map<std::string, ActiveTurn, std::less<>>>();
    return *registry;
}

Guarded<std::map<std::string, std::unique_ptr<RunningAgent>>>& processes() {
    static auto* registry = new Guarded<std::map<std::string, std::unique_ptr<RunningAgent>>>();
    return *registry;
}

Guarded<std::map<std::string, std::shared_ptr<AsyncMutex>>>& turn_locks() {
    static auto* locks = new Guarded<std::map<std::string, std::shared_ptr<AsyncMutex>>>();
    return *locks;
}

}  // namespace

Result<void> begin_agent_turn(const std::string& project_id, ActiveTurn turn) {
    auto& registry = turns();
    const std::lock_guard lock(registry.mutex);
    // The check and the insertion share one lock, so two simultaneous requests for a project
    // cannot both get in. A refused turn is destroyed with its sender, and the running one is
    // untouched.
    if (registry.entries.contains(project_id)) return Error("此项目已有 Agent 正在运行");
    registry.entries.emplace(project_id, std::move(turn));
    return ok();
}

void cancel_all_agent_turns() {
    auto& registry = turns();
    const std::lock_guard lock(registry.mutex);
    for (auto& [project, turn] : registry.entries)
        if (turn.cancel.has_listener()) turn.cancel.send();
}

void cancel_agent(std::string_view project_id) {
    auto& registry = turns();
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.entries.find(project_id);
    // The signal is sent with the lock held, so finish_agent_turn cannot remove the entry and its
    // sender in between.
    if (found != registry.entries.end() && found->second.cancel.has_listener()) found->second.cancel.send();
}

Json agent_status(std::string_view project_id) {
    auto& registry = turns();
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.entries.find(project_id);
    if (found == registry.entries.end()) return Json{{"running", false}};
    return Json{{"running", true}, {"requestId", found->second.request_id}};
}

bool any_agent_turn_running() {
    auto& registry = turns();
    const std::lock_guard lock(registry.mutex);
    return !registry.entries.empty();
}

std::unique_ptr<RunningAgent> take_running_agent(const std::string& key) {
    auto& registry = processes();
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.entries.find(key);
    if (found == registry.entries.end()) return nullptr;
    // Moved out before the erase, which would otherwise destroy the agent. A second take of the
    // same key gets null until an agent is put back.
    std::unique_ptr<RunningAgent> agent = std::move(found->second);
    registry.entries.erase(found);
    return agent;
}

std::unique_ptr<RunningAgent> insert_running_agent(const std::string& key, std::unique_ptr<RunningAgent> agent) {
    auto& registry = processes();
    const std::lock_guard lock(registry.mutex);
    // For a new key, operator[] first creates a null entry, so the exchange returns null when
    // nothing was replaced.
    return std::exchange(registry.entries[key], std::move(agent));
}

void keep_running_agent(const std::string& key, std::unique_ptr<RunningAgent> agent) {
    // A null or broken agent leaves any entry already under the key in place.
    if (!agent || agent->connection_broken) return;  // dropped here, its process stopped
    // The replaced entry is dropped (its process stopped) after the lock.
    const std::unique_ptr<RunningAgent> replaced = insert_running_agent(key, std::move(agent));
}

namespace {

// Agents are stopped after the registry's lock is let go: each takes its
// grace to end.
template <typename Matches>
void stop_kept_agents_where(Matches matches) {
    // Declared before the locked block, so the agents' destructors run once the mutex is free and
    // other turns need not wait for them.
    std::vector<std::unique_ptr<RunningAgent>> stopping;
    {
        auto& registry = processes();
        const std::lock_guard lock(registry.mutex);
        for (auto entry = registry.entries.begin(); entry != registry.entries.end();) {
            if (matches(entry->first)) {
                stopping.push_back(std::move(entry->second));
                // erase returns the next entry; the old iterator is no longer valid.
                entry = registry.entries.erase(entry);
            } else {
                ++entry;
            }
        }
    }
}

}  // namespace

void stop_project_agents(std::string_view project_id) {
    // The colon keeps project "ab" from matching the keys of "abc": "ab:" begins "ab:x" but not
    // "abc:x".
    const std::string prefix = std::string(project_id) + ":";
    stop_kept_agents_where([&](const std::string& key) { return key.starts_with(prefix); });
}

void stop_all_kept_agents() {
    stop_kept_agents_where([](const std::string&) { return true; });
}

void register_agent_services() { tools::set_stop_project_agents(stop_project_agents); }

std::shared_ptr<AsyncMutex> project_turn_lock(const std::string& key) {
    auto& locks = turn_locks();
    const std::lock_guard lock(locks.mutex);
    // Callers with the same key share one mutex, which is what makes them exclude each other. The
    // table's own lock covers just this lookup, not the later wait for the turn.
    auto& entry = locks.entries[key];
    if (!entry) entry = std::make_shared<AsyncMutex>();
    return entry;
}

// The pointer is taken by value, so the coroutine keeps the mutex alive while it waits.
Task<AsyncLockGuard> acquire_project_turn_lock(std::shared_ptr<AsyncMutex> lock) { co_return co_await lock->lock(); }

AgentRun new_agent_run_state(const std::string& project_id) {
    AgentRun run;
    run.project_id = project_id;
    run.request_id = new_uuid_v4();
    run.quiet = true;
    return run;
}

void finish_agent_turn(const std::string& project_id) {
    // Carries the entry out of the locked block. If the project has no entry, this stays empty and
    // the cleanup below still runs.
    std::optional<ActiveTurn> ended;
    {
        auto& registry = turns();
        const std::lock_guard lock(registry.mutex);
        if (auto found = registry.entries.find(project_id); found != registry.entries.end()) {
            ended.emplace(std::move(found->second));
            registry.entries.erase(found);
        }
    }
    ended.reset();  // its sender closes the signal
    if (auto workspace = store::agent_workspace_dir(project_id); workspace.ok()) {
        std::error_code ignored;
        std::filesystem::remove(*workspace / "active-request-id", ignored);
    }
    remove_project_permissions(project_id);
}

}  // namespace vantrel::agent
