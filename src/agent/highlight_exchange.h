#pragma once
// The ACP messages of one caption highlight question to an agent started
// for it: a smaller relative of the turn's message loop. Requests go out one
// at a time with ids from 1; while one waits for its response the agent's
// reply text is collected from its message chunks, its permission requests
// are answered "cancelled" at once and its other requests refused. Nothing
// is published and no session is compared.

#include <chrono>
#include <string>

#include "agent/running_agent.h"
#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

struct HighlightTimings {
    // Counted from the start of the request's write.
    std::chrono::milliseconds request_deadline{60'000};
    std::chrono::milliseconds prompt_deadline{600'000};  // "session/prompt"
    std::chrono::milliseconds delete_wait{2'000};        // "session/delete", outcome ignored
};

class HighlightExchange {
public:
    HighlightExchange(RunningAgent& agent, HighlightTimings timings) : agent_(agent), timings_(timings) {}

    // The response's "result" (null when absent) within the method's
    // deadline, or the failure's text.
    Task<Result<Json>> request(std::string method, Json params);
    // The same within `deadline`, for a request whose outcome is not waited for long.
    Task<Result<Json>> request(std::string method, Json params, std::chrono::milliseconds deadline);

    // The text of the agent's message chunks received during session/prompt,
    // appended while it is at most 511,999 bytes.
    const std::string& reply() const noexcept { return reply_; }

private:
    RunningAgent& agent_;
    HighlightTimings timings_;
    std::string reply_;
};

}  // namespace vantrel::agent
