#pragma once
// Splitting an export's picture into stretches of whole canvas frames: a
// stretch shown by a single clip that fills the canvas with opaque picture
// is that clip's own frames, every other stretch is drawn on a black canvas
// or, where such a clip lies under the others, on that clip.
// Drawing a canvas and blending a clip that hides it entirely only costs
// time, and a cut-down recording is mostly such stretches.

#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel::media {

// Canvas frames [first, end) of one visual clip, in drawing order.
struct ClipFrames {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    // Opaque picture exactly the canvas size, centred, without fades, and
    // media long enough for the whole clip.
    bool fills_canvas = false;
};

// A stretch of canvas frames [first, end): the clip (an index into the clip
// list) whose frames it is, or none when it is drawn on the canvas. A
// stretch drawn on the canvas may have a base: the top-most clip that fills
// the canvas for the whole stretch, whose frames stand in for the canvas
// and hide every clip under it; the clips over it are drawn on it.
struct PictureRun {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::optional<std::size_t> only_clip;
    std::optional<std::size_t> base_clip;
};

// Runs covering frames [0, frame_count) in order. Every run is at least two
// frames long unless it is the only one: joining pictures in time measures a
// run by the spacing of its frames, which one frame does not have.
std::vector<PictureRun> plan_picture_runs(const std::vector<ClipFrames>& clips, std::uint64_t frame_count);

// The first canvas frame whose time (index / fps) is at or after `seconds`.
std::uint64_t first_frame_at(double seconds, double fps);

}  // namespace vantrel::media
