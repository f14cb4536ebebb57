#pragma once
// What a run remembers of each tool call: the latest value the agent sent
// for every member, and the copy that is published with the tool's name and,
// for a tool that started a job, the job's id.

#include <string>

#include "agent/agent_run.h"
#include "base/json.h"

namespace vantrel::agent {

// The record of `id`, created as {"toolCallId", "title": "执行工具",
// "status": "pending"} when new, with every member of `update` set on it.
const Json& merge_tool_call_update(AgentRun& run, const std::string& id, const Json& update);

// A copy of the record with "toolName" (its "name" when present, whatever
// the value, else "_meta"."ai.vantrel/toolName", else null) and "jobId"
// when its result describes a job.
Json published_tool_record(const Json& record);

}  // namespace vantrel::agent
