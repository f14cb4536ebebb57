#pragma once
// Caption pictures for exports and captured frames come from the captions
// library, which lies above this one: it registers its renderer here.

#include <filesystem>
#include <functional>
#include <optional>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::media {

// Renders the timeline's captions into `folder` and returns the path of
// their concat list, or none when the timeline shows no captions.
using CaptionFrameRenderer =
    std::function<Result<std::optional<std::filesystem::path>>(const Json& timeline, const std::filesystem::path& folder)>;

// Replaces the renderer for the rest of the process; an empty function
// removes it.
void set_caption_frame_renderer(CaptionFrameRenderer renderer);

// The registered renderer's answer. Without one, a timeline whose captions
// array holds any caption fails rather than losing its captions; others
// have none to draw.
Result<std::optional<std::filesystem::path>> render_caption_frames(const Json& timeline,
                                                                   const std::filesystem::path& folder);

}  // namespace vantrel::media
