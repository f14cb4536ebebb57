// The browser-playable proxy of a video asset.

#include "media/asset_preview.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {

ToolResult prepare_preview_tool(ToolCall& call) {
    if (!call.asset_id) co_return Error("需要 assetId");
    auto prepared = co_await media::prepare_asset_preview(call.project_id, *call.asset_id);
    CO_TRY(std::move(prepared));
    co_return Json{{"ready", true}};
}

}  // namespace vantrel::tools
