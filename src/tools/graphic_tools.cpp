// The still title graphic: arguments read here, drawing and storing in the
// captions library.

#include "base/json_fields.h"
#include "base/runtime.h"
#include "content/title_graphics.h"
#include "tools/tool_arguments.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {

ToolResult create_graphic_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    const std::string template_name(CO_TRY(require_string_field(call.arguments, "template")));
    const std::string text(CO_TRY(require_string_field(call.arguments, "text")));
    co_return co_await run_blocking(
        [&] { return content::create_graphic(call.project_id, revision, template_name, text); });
}

}  // namespace vantrel::tools
