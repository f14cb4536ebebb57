#pragma once
// The process-wide agent tables, each behind its own mutex held for one
// lookup or change and never two at once: the turn registry (project id →
// the running turn and how to stop it), the process registry (key → an
// agent process kept between turns) and the turn locks (key → who may use
// that agent process now; created on first use, never removed).

#include <memory>
#include <string>
#include <string_view>

#include "agent/agent_run.h"
#include "agent/running_agent.h"
#include "base/async_mutex.h"
#include "base/cancel_signal.h"
#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

struct ActiveTurn {
    std::string request_id;
    CancelSender cancel;
};

// Registers the project's turn; "此项目已有 Agent 正在运行" while one runs.
Result<void> begin_agent_turn(const std::string& project_id, ActiveTurn turn);

// Raises the cancel signal of every turn still listening; entries stay
// until their turns end.
void cancel_all_agent_turns();
// cancelAgent: the project's turn, when it runs and still listens.
void cancel_agent(std::string_view project_id);
// agentStatus: {"running": true, "requestId"} during a turn, else
// {"running": false}. The project need not exist.
Json agent_status(std::string_view project_id);
bool any_agent_turn_running();

// The agent kept under `key`, taken out; nothing when there is none.
std::unique_ptr<RunningAgent> take_running_agent(const std::string& key);
// Puts `agent` under `key` and gives back the entry it replaced, if any,
// for the caller to drop.
std::unique_ptr<RunningAgent> insert_running_agent(const std::string& key, std::unique_ptr<RunningAgent> agent);
// Keeps `agent` under `key`, dropping (stopping) the one it replaces. A
// connection left broken is dropped instead of kept.
void keep_running_agent(const std::string& key, std::unique_ptr<RunningAgent> agent);
// Drops every agent kept for the project (the key's prefix includes ":").
void stop_project_agents(std::string_view project_id);
// Drops every kept agent: a program about to replace itself leaves none.
void stop_all_kept_agents();
// Makes stop_project_agents what deleting a project calls.
void register_agent_services();

// The key's lock, created on first use.
std::shared_ptr<AsyncMutex> project_turn_lock(const std::string& key);
// Waits until the key's lock is free; it is held until the guard goes.
Task<AsyncLockGuard> acquire_project_turn_lock(std::shared_ptr<AsyncMutex> lock);

// A quiet run record with a fresh request id: it publishes nothing.
AgentRun new_agent_run_state(const std::string& project_id);

// The end of every turn: its registry entry goes (closing its cancel
// signal), the workspace's "active-request-id" is deleted (errors ignored),
// and every pending permission request of the project ends.
void finish_agent_turn(const std::string& project_id);

}  // namespace vantrel::agent
