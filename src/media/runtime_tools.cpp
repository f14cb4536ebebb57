/*
 * Looks up ffmpeg and ffprobe, awaits the encoder probe and adds the data directory. A tool that
 * is not found or a probe that fails becomes a null field, so the rest of the report is still
 * filled in.
 */
#include "media/runtime_tools.h"

#include "base/files.h"
#include "media/helper_programs.h"
#include "media/media_tool.h"
#include "store/data_directory.h"

namespace vantrel::media {
namespace {

Json path_or_null(const std::optional<std::filesystem::path>& path) {
    if (!path) return nullptr;
    return path_display(*path);
}

}  // namespace

Task<Json> check_runtime_tools() {
    Json report = Json::object();
    report["ffmpeg"] = path_or_null(find_executable("ffmpeg"));
    report["ffprobe"] = path_or_null(find_executable("ffprobe"));
    auto encoder = co_await probe_h264_encoder();
    report["encoder"] = encoder.ok() ? Json(encoder.value()) : Json(nullptr);
    report["dataDir"] = path_display(store::resolve_data_directory());
    co_return report;
}

}  // namespace vantrel::media
