#include "media/caption_frames_hook.h"

#include <mutex>

namespace vantrel::media {

namespace {

std::mutex renderer_mutex;
CaptionFrameRenderer registered_renderer;

}  // namespace

void set_caption_frame_renderer(CaptionFrameRenderer renderer) {
    const std::lock_guard lock(renderer_mutex);
    registered_renderer = std::move(renderer);
}

Result<std::optional<std::filesystem::path>> render_caption_frames(const Json& timeline,
                                                                   const std::filesystem::path& folder) {
    CaptionFrameRenderer renderer;
    {
        const std::lock_guard lock(renderer_mutex);
        renderer = registered_renderer;
    }
    if (!renderer) return std::optional<std::filesystem::path>();
    return renderer(timeline, folder);
}

}  // namespace vantrel::media
