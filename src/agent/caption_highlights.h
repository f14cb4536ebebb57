#pragma once
// The front end's question which words of a project's captions deserve
// emphasis: asked of the cloud service's hosted model or of an external
// agent started for it, checked against the captions and stored in one
// store transaction. It shares nothing with agent turns: no registry, no
// turn lock, no conversation store, no events.

#include <cstdint>
#include <string>

#include "agent/highlight_exchange.h"
#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

// `agent` "", "viz", "api", "goose" or "builtin" asks the hosted model;
// "codex", "claude" or "kimi" that agent; anything else fails with
// "不支持的 Agent". The project document after the change, or the failure's
// text; nothing is written unless the answer holds a usable highlight and
// `revision` is still the project's.
Task<Result<Json>> highlight_captions(std::string project_id, std::uint64_t revision, std::string agent,
                                      HighlightTimings timings = {});

}  // namespace vantrel::agent
