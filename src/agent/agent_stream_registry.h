#pragma once
// The one way to a project's conversation store: the open stores of this
// process, one per "ui-stream" folder, opened on first use and kept until the
// process exits. One blocking mutex is held for the whole of every store
// operation, for all projects; callers on the runtime go through run_blocking.

#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "agent/agent_stream_store.h"
#include "base/result.h"

namespace vantrel::agent {

// Checks the project (read_project_document), opens its store when this
// process has not yet, and runs `step` on it under the registry's lock.
Result<void> visit_agent_stream(std::string_view project_id, const std::function<void(AgentStreamStore&)>& step);

// As visit_agent_stream for a step that gives a Result: its result, or the
// failure of reaching the store.
template <typename Step>
std::invoke_result_t<Step&, AgentStreamStore&> with_agent_stream(std::string_view project_id, Step step) {
    std::optional<std::invoke_result_t<Step&, AgentStreamStore&>> outcome;
    TRY(visit_agent_stream(project_id, [&](AgentStreamStore& store) { outcome.emplace(step(store)); }));
    return std::move(*outcome);
}

}  // namespace vantrel::agent
