/*
 * Makes one converted copy of a video and leaves it for later calls. The asset record is read and
 * other kinds are refused; then an existing preview ends the call early. Otherwise the call takes
 * the lock for that path, looks again, picks an encoder and has ffmpeg write the file. The second
 * look lets a caller that waited reuse the finished copy.
 */
#include "media/asset_preview.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "base/json_fields.h"
#include "media/media_file_resolution.h"
#include "media/media_tool.h"
#include "media/render_locks.h"
#include "store/project_assets.h"

namespace vantrel::media {

namespace {

namespace fs = std::filesystem;

// Follows links, so one with a missing target counts as absent, as does any other failure of stat.
bool metadata_readable(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// Fits 1280 × 1280 with even sides at 3 Mbit/s, AAC sound, index in front
// so that playback can start while loading.
std::vector<std::string> preview_arguments(const std::string& source, const std::string& encoder) {
    // A 1920 × 1080 source becomes 1280 × 720, and so does a 640 × 360 one, since smaller videos
    // are enlarged.
    std::vector<std::string> args = {"-v", "error", "-i", source, "-vf",
                                     "scale=1280:1280:force_original_aspect_ratio=decrease:force_divisible_by=2",
                                     "-c:v", encoder, "-b:v", "3M", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                     "-movflags", "+faststart", "-y"};
    // Lets VideoToolbox fall back to software encoding. The list names no output yet, so the
    // option still precedes it.
    if (encoder == "h264_videotoolbox") args.insert(args.end(), {"-allow_sw", "1"});
    return args;
}

}  // namespace

Task<Result<void>> prepare_asset_preview(std::string_view project_id, std::string_view asset_id) {
    const std::string project(project_id);
    const std::string asset_name(asset_id);
    auto read = co_await run_blocking([&] { return store::read_project_asset(project, asset_name); });
    const Json asset = CO_TRY(std::move(read));
    if (!string_member_equals(asset, "kind", "video")) co_return Error("只有视频需要兼容预览");

    const fs::path preview = CO_TRY(resolve_asset_media_file(project_id, "preview", asset_id));
    if (metadata_readable(preview)) co_return ok();
    // Declared before the guard, so the mutex outlives the guard that unlocks it.
    const std::shared_ptr<AsyncMutex> lock = render_lock(preview);
    const AsyncLockGuard rendering = co_await lock->lock();
    if (metadata_readable(preview)) co_return ok();
    auto probed = co_await probe_h264_encoder();
    const std::string encoder = CO_TRY(std::move(probed));
    const std::string source(CO_TRY(require_string_field(asset, "path")));

    // A preview rendered meanwhile by another process is replaced.
    co_return co_await run_ffmpeg_into(preview_arguments(source, encoder), preview, ".mp4");
}

}  // namespace vantrel::media
