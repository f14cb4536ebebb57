#pragma once
// One tool, whole: what clients are shown (name, description, input schema,
// hints, result schema), the body that runs it, and what the dispatcher, the
// MCP server and the structured command line need to know of it. Each tool
// group file returns its definitions; the catalogue holds them all.

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "tools/tool_call.h"

namespace vantrel::tools {

using ToolResult = Task<Result<Json>>;
using ToolBody = ToolResult (*)(ToolCall& call);

// How an MCP result shows the value besides its structured copy.
enum class McpContent {
    json_text,     // the value as compact JSON text
    frame_image,   // an image item from {mimeType, data}
    rendered_png,  // an image item and a caption from a PNG data URL in "url"
};

// What a --dry-run of the command does.
enum class CliDryRun {
    refused,
    same_call,            // the tool only checks anyway
    as_check_story_plan,  // a plan is checked instead of applied
    timeline_check,       // the timeline is validated locally
};

// A result the command line waits for: the job kind it polls, and whether it
// waits without --wait (local work never stays behind as a detached job).
struct CliJobWait {
    std::string_view kind;  // "local", "stock" or "generation"
    bool always = false;
};

struct CliUse {
    // Runs without the caller's project scope: the tool works across projects.
    bool unscoped = false;
    std::optional<CliJobWait> job_wait;
    // --output writes the image the result carries.
    bool image_output = false;
    // --from/--to filter the result's items by time.
    bool time_filter = false;
    CliDryRun dry_run = CliDryRun::refused;
    // The result is a draft for the user, marked as such on the command line.
    bool generation_draft = false;
};

struct ToolDefinition {
    std::string name;
    std::string description;
    Json input_schema;
    bool read_only = false;
    // Reaches services outside this machine.
    bool open_world = false;
    // The JSON Schema of the result for MCP clients; null promises no shape.
    Json result_schema = nullptr;
    ToolBody body = nullptr;
    McpContent mcp_content = McpContent::json_text;
    // A caller bound to one project may not run it: it manages projects.
    bool refused_in_scope = false;
    // Under a scope, a jobId argument must name a local job of that project;
    // false where the id is of another kind of job.
    bool scope_checks_job_owner = true;
    CliUse cli;
};

}  // namespace vantrel::tools
