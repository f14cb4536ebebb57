// A frame of the composed timeline, captions included, stored as a cover
// background.

#include "base/json_fields.h"
#include "media/timeline_frame.h"
#include "tools/tool_arguments.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {

ToolResult capture_cover_frame_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    const double seconds = CO_TRY(get_number_field(call.arguments, "seconds"));
    auto frame = co_await media::render_timeline_frame(call.project_id, revision, seconds);
    co_return frame;
}

}  // namespace vantrel::tools
