// The media a project is made from: the readiness report of the media and
// speech engines, importing files into a project, and a new project from
// one video.

#include <filesystem>

#include "base/json_fields.h"
#include "base/runtime.h"
#include "base/uuid.h"
#include "content/sensevoice_models.h"
#include "media/media_import.h"
#include "media/runtime_tools.h"
#include "store/project_creation.h"
#include "store/settings.h"
#include "store/single_source.h"
#include "store/timeline_edits.h"
#include "tools/tool_arguments.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {
namespace {

namespace fs = std::filesystem;

Json transcription_report() {
    const Json settings = store::read_settings();
    const Json& model_path = member_or_null(settings, "senseVoiceModelPath");
    // Models are fetched on first use only when the user named none.
    const bool own_model = model_path.is_string() && !model_path.get_ref<const std::string&>().empty();
    Json report = Json::object();
    report["engine"] = "sensevoice";
    report["senseVoiceModel"] = content::check_sensevoice_models_present();
    report["senseVoiceModelPath"] = model_path;
    report["autoDownload"] = !own_model;
    return report;
}

// The imported file whole, as the one clip of the default video track.
Result<Json> timeline_showing_whole(const Json& document) {
    const Json* assets = json_member(document, "assets");
    const Json asset = assets && assets->is_array() && !assets->empty() ? assets->front() : Json();
    Json segment = Json::object();
    segment["id"] = new_uuid_v4();
    segment["label"] = member_or_null(asset, "name");
    segment["start"] = 0u;
    segment["end"] = member_or_null(asset, "duration");
    segment["enabled"] = true;
    const std::string_view asset_id = TRY(require_string_field(asset, "id"));
    Json timeline = member_or_null(document, "timeline");
    timeline["clips"] = store::clips_from_segments(Json::array({segment}), asset_id);
    return timeline;
}

}  // namespace

ToolResult doctor_tool(ToolCall&) {
    Json report = co_await media::check_runtime_tools();
    Json transcription = co_await run_blocking([] { return transcription_report(); });
    report["transcription"] = std::move(transcription);
    co_return report;
}

ToolResult import_assets_tool(ToolCall& call) {
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    const Json* listed = CO_TRY(require_array_field(call.arguments, "paths"));
    const std::vector<std::string> texts = CO_TRY(collect_string_list(*listed, "素材路径无效"));
    std::vector<fs::path> paths(texts.begin(), texts.end());
    co_return co_await media::import_assets_tracked(call.project_id, revision, std::move(paths));
}

// Steps already taken stay when a later one fails: an empty project, or one
// with the file imported but the default timeline.
ToolResult import_video_tool(ToolCall& call) {
    const fs::path path(std::string(CO_TRY(require_string_field(call.arguments, "path"))));
    const std::string name = path.stem().string();
    auto created = co_await run_blocking([&] { return store::create_project(name); });
    const Json project = CO_TRY(std::move(created));
    const std::string id(CO_TRY(require_string_field(project, "id")));

    std::vector<fs::path> paths{path};
    // A new project is at revision 1.
    auto imported_result = co_await media::import_assets_tracked(id, 1, std::move(paths));
    const Json imported = CO_TRY(std::move(imported_result));
    Json timeline = CO_TRY(timeline_showing_whole(imported));
    // A document without an unsigned revision fails the store's revision check.
    const Json& revision = member_or_null(imported, "revision");
    const std::uint64_t current = revision.is_number_unsigned() ? revision.get<std::uint64_t>() : 0;
    co_return co_await run_blocking([&] { return store::set_timeline(id, current, "创建时间轴", std::move(timeline)); });
}

}  // namespace vantrel::tools
