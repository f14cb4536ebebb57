// check_story_plan and apply_story_plan: one body, the plan names its own
// project and revision.

#include "base/json_fields.h"
#include "base/runtime.h"
#include "content/story_plan.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {

ToolResult story_plan_tool(ToolCall& call) {
    const Json plan = member_or_null(call.arguments, "plan");
    const bool apply = call.name == "apply_story_plan";
    co_return co_await run_blocking([&] { return content::check_or_apply_story_plan(plan, apply); });
}

}  // namespace vantrel::tools
