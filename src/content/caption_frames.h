#pragma once
// The caption pictures that an export or a captured frame lays over the
// composed picture: one transparent PNG per distinct set of visible captions
// and a concat list that shows each for the length of its interval.

#include <filesystem>
#include <optional>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::content {

// start ≤ t < end; a missing or non-numeric start or end counts as 0.
bool caption_covers_time(const Json& caption, double t);

// Writes the pictures and "captions.ffconcat" into `directory` (made with
// its parents) and returns the list's path; nothing, and no directory, when
// the timeline has no captions.
Result<std::optional<std::filesystem::path>> render_caption_frames(const Json& timeline,
                                                                   const std::filesystem::path& directory);

// Makes exports and frame captures draw their captions with
// render_caption_frames. The program entry calls it once at start.
void register_caption_renderer();

}  // namespace vantrel::content
