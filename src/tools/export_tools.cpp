// Starting an export of the whole timeline into a new MP4 file.

#include "base/json_fields.h"
#include "media/export_job.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {

ToolResult start_export_tool(ToolCall& call) {
    std::string output(CO_TRY(require_string_field(call.arguments, "outputPath")));
    // The tool never replaces a file and always renders the whole timeline.
    co_return co_await media::start_export(call.project_id, std::move(output), std::nullopt, false);
}

}  // namespace vantrel::tools
