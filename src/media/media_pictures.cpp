/*
 * Runs ffmpeg to draw one picture for an asset. make_thumbnail draws anew on each call, while
 * make_waveform skips the work when the file exists and holds the output's render lock while
 * drawing. prepare_waveform finds the project directory and names the file, then hands over to
 * make_waveform.
 */
#include "media/media_pictures.h"

#include <sys/stat.h>

#include "base/files.h"
#include "base/json_fields.h"
#include "media/media_tool.h"
#include "media/render_locks.h"
#include "store/project_lookup.h"

namespace vantrel::media {
namespace fs = std::filesystem;

namespace {

bool file_exists(const fs::path& path) {
    struct stat existing {};
    return ::stat(path.c_str(), &existing) == 0;
}

}  // namespace

Task<Result<void>> make_thumbnail(const Json& asset, fs::path output) {
    const std::string source(CO_TRY(require_string_field(asset, "path")));
    // The -2 lets FFmpeg pick an even height that keeps the proportions: 1920 × 1080 becomes 480 ×
    // 270.
    std::vector<std::string> args{"-v", "error", "-i", source, "-frames:v", "1", "-vf", "scale=480:-2",
                                  "-y", path_display(output)};
    auto ran = co_await run_media_tool("ffmpeg", std::move(args));
    CO_TRY(std::move(ran));
    co_return ok();
}

Task<Result<void>> make_waveform(const Json& asset, fs::path output) {
    if (file_exists(output)) co_return ok();
    // Declared before the guard, so the mutex outlives the guard that unlocks it.
    const std::shared_ptr<AsyncMutex> lock = render_lock(output);
    const AsyncLockGuard rendering = co_await lock->lock();
    // Another task may have finished the same picture while this one waited for the lock, so the
    // test is repeated.
    if (file_exists(output)) co_return ok();
    const std::string source(CO_TRY(require_string_field(asset, "path")));
    std::vector<std::string> args{"-v", "error", "-i", source, "-filter_complex",
                                  "showwavespic=s=2048x256:split_channels=0:colors=0xD4F54A", "-frames:v", "1",
                                  "-y"};
    co_return co_await run_ffmpeg_into(std::move(args), output, ".png");
}

Task<Result<void>> prepare_waveform(std::string project_id, const Json& asset) {
    auto lookup = [&project_id] { return store::find_project_directory(project_id); };
    auto found = co_await run_blocking(std::move(lookup));
    const fs::path folder = CO_TRY(std::move(found));
    const std::string id(CO_TRY(require_string_field(asset, "id")));
    // resolve_asset_media_file builds the same name for an asset that is not from stock.
    fs::path output = folder / ("wave-" + id + ".png");
    auto made = co_await make_waveform(asset, std::move(output));
    co_return made;
}

}  // namespace vantrel::media
