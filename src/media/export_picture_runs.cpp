#include "media/export_picture_runs.h"

#include <algorithm>
#include <cmath>

namespace vantrel::media {

namespace {

std::uint64_t length_of(const PictureRun& run) { return run.end - run.first; }

bool covers(const ClipFrames& clip, std::uint64_t first, std::uint64_t end) {
    return clip.first <= first && clip.end >= end;
}

// The top-most clip that fills the canvas for all of frames [first, end).
std::optional<std::size_t> covering_clip(const std::vector<ClipFrames>& clips, std::uint64_t first,
                                         std::uint64_t end) {
    for (std::size_t i = clips.size(); i-- > 0;)
        if (clips[i].fills_canvas && covers(clips[i], first, end)) return i;
    return std::nullopt;
}

// The run of frames [first, end), which no clip starts or ends inside: the
// covering clip's own frames when nothing is drawn over it, else the canvas
// (with that clip as its base when there is one).
PictureRun run_of(const std::vector<ClipFrames>& clips, std::uint64_t first, std::uint64_t end) {
    const std::optional<std::size_t> cover = covering_clip(clips, first, end);
    for (std::size_t i = cover ? *cover + 1 : 0; i < clips.size(); ++i)
        if (clips[i].first < end && clips[i].end > first) return PictureRun{first, end, std::nullopt, cover};
    return PictureRun{first, end, cover, std::nullopt};
}

void append_merged(std::vector<PictureRun>& runs, const PictureRun& run) {
    if (!runs.empty() && runs.back().only_clip == run.only_clip && runs.back().base_clip == run.base_clip)
        runs.back().end = run.end;
    else
        runs.push_back(run);
}

// Merges a run shorter than two frames into a neighbour, drawn on the canvas.
bool merge_one_short_run(const std::vector<ClipFrames>& clips, std::vector<PictureRun>& runs) {
    for (std::size_t i = 0; i < runs.size() && runs.size() > 1; ++i) {
        if (length_of(runs[i]) >= 2) continue;
        const std::size_t keep = i > 0 ? i - 1 : i;
        PictureRun& merged = runs[keep];
        merged.end = runs[keep + 1].end;
        merged.only_clip.reset();
        merged.base_clip = covering_clip(clips, merged.first, merged.end);
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(keep) + 1);
        return true;
    }
    return false;
}

}  // namespace

std::uint64_t first_frame_at(double seconds, double fps) {
    if (!(seconds > 0) || !(fps > 0)) return 0;
    // The canvas compares index / fps with the time itself, so the estimate
    // is corrected in that same arithmetic.
    auto frame = static_cast<std::uint64_t>(std::min(std::ceil(seconds * fps), 1.0e15));
    while (frame > 0 && static_cast<double>(frame - 1) / fps >= seconds) --frame;
    while (static_cast<double>(frame) / fps < seconds) ++frame;
    return frame;
}

std::vector<PictureRun> plan_picture_runs(const std::vector<ClipFrames>& clips, std::uint64_t frame_count) {
    std::vector<std::uint64_t> cuts{0, frame_count};
    for (const ClipFrames& clip : clips) {
        cuts.push_back(std::min(clip.first, frame_count));
        cuts.push_back(std::min(clip.end, frame_count));
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<PictureRun> runs;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) append_merged(runs, run_of(clips, cuts[i], cuts[i + 1]));
    while (merge_one_short_run(clips, runs)) {
        std::vector<PictureRun> merged;
        for (const PictureRun& run : runs) append_merged(merged, run);
        runs = std::move(merged);
    }
    return runs;
}

}  // namespace vantrel::media
