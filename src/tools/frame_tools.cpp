// One frame of a source asset as a JPEG an agent can look at.

#include "base/base64.h"
#include "base/json_fields.h"
#include "base/number_text.h"
#include "base/runtime.h"
#include "media/media_tool.h"
#include "store/asset_record.h"
#include "store/project_document.h"
#include "tools/asset_timeline_tools.h"

namespace vantrel::tools {

ToolResult inspect_frame_tool(ToolCall& call) {
    const double seconds = CO_TRY(get_number_field(call.arguments, "seconds"));
    auto read = co_await run_blocking([&] { return store::read_project_document(call.project_id); });
    const Json document = CO_TRY(std::move(read));
    const Json& asset = *CO_TRY(store::find_project_asset_or_first(document, call.asset_id));

    const bool image = string_member_equals(asset, "kind", "image");
    if (string_member_equals(asset, "kind", "audio") || seconds < 0) co_return Error("画面时间无效");
    if (!image) {
        const double duration = CO_TRY(get_number_field(asset, "duration"));
        if (duration < seconds) co_return Error("画面时间无效");
    }
    const std::string path(CO_TRY(require_string_field(asset, "path")));
    // A still has its one picture at 0; seeking past it yields nothing.
    const std::string seek = image ? "0" : f64_to_string(seconds);
    std::vector<std::string> args{"-v",  "error",        "-ss", seek,         "-i",      path,    "-frames:v", "1",
                                  "-vf", "scale=960:-2", "-f",  "image2pipe", "-vcodec", "mjpeg", "pipe:1"};
    auto ran = co_await media::run_media_tool("ffmpeg", std::move(args));
    const std::string jpeg = CO_TRY(std::move(ran));
    // FFmpeg succeeds without a picture at or past the end of a video.
    if (jpeg.empty()) co_return Error("画面时间无效");

    Json result = Json::object();
    result["mimeType"] = "image/jpeg";
    result["data"] = base64_encode(jpeg);
    result["time"] = seconds;
    result["assetId"] = member_or_null(asset, "id");
    co_return result;
}

}  // namespace vantrel::tools
