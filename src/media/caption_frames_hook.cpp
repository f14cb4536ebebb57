#include "media/caption_frames_hook.h"

#include "base/process_hook.h"

namespace vantrel::media {

namespace {

constinit ProcessHook<CaptionFrameRenderer> caption_renderer;

// Any caption at all: the renderer draws a list for every non-empty array,
// so without one even a caption whose text shows nothing counts.
bool has_captions(const Json& timeline) {
    const Json* captions = json_member(timeline, "captions");
    return captions && captions->is_array() && !captions->empty();
}

}  // namespace

void set_caption_frame_renderer(CaptionFrameRenderer renderer) { caption_renderer.set(std::move(renderer)); }

Result<std::optional<std::filesystem::path>> render_caption_frames(const Json& timeline,
                                                                   const std::filesystem::path& folder) {
    if (auto drawn = caption_renderer.call(timeline, folder)) return std::move(*drawn);
    // A film that silently lacks its captions would look like a success.
    if (has_captions(timeline)) return Error("字幕渲染器未注册，无法绘制字幕");
    return std::optional<std::filesystem::path>();
}

}  // namespace vantrel::media
