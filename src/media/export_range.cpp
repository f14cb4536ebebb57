/*
 * Cuts a JSON timeline to a time window by intersecting each item's interval with the window and
 * then subtracting the window's start. The trim works on a copy and replaces only the clips and
 * captions, so other members pass through unchanged. A clip with a bad time fails the whole trim,
 * while a caption with one is merely dropped.
 */
#include "media/export_range.h"

#include <algorithm>

#include "base/json_fields.h"

namespace vantrel::media {

namespace {

// The shortest piece of a clip worth exporting, with room for rounding.
constexpr double kMinimumClipPiece = 0.03999999;

}  // namespace

std::optional<Json> rebase_caption_to_range(const Json& caption, double start, double end) {
    const Json* caption_start = json_member(caption, "start");
    const Json* caption_end = json_member(caption, "end");
    if (!caption_start || !caption_end || !caption_start->is_number() || !caption_end->is_number())
        return std::nullopt;
    const double new_start = std::max(caption_start->get<double>(), start) - start;
    const double new_end = std::min(caption_end->get<double>(), end) - start;
    // A caption that only touches the range is dropped: one from 1 to 3 against a range starting
    // at 3 gives 0 to 0.
    if (!(new_end > new_start)) return std::nullopt;
    Json copy = caption;
    copy["start"] = finite_or_null(new_start);
    copy["end"] = finite_or_null(new_end);
    return copy;
}

Result<Json> trim_timeline_to_range(const Json& timeline, double start, double end) {
    const Json* clips = TRY(require_array_field(timeline, "clips"));
    Json kept = Json::array();
    for (const Json& clip : *clips) {
        const double at = TRY(get_number_field(clip, "at"));
        const double in = TRY(get_number_field(clip, "in"));
        const double out = TRY(get_number_field(clip, "out"));
        const double clip_end = at + out - in;
        const double from = std::max(at, start);
        const double to = std::min(clip_end, end);
        // The difference is negative for a clip outside the range, so this one test drops those as
        // well as slivers.
        if (to - from < kMinimumClipPiece) continue;
        Json copy = clip;
        // With at 2, in 10, out 20 and the range 5 to 8, the kept piece runs from 5 to 8 and
        // becomes at 0, in 13, out 16.
        copy["at"] = finite_or_null(from - start);
        copy["in"] = finite_or_null(in + (from - at));
        copy["out"] = finite_or_null(in + (to - at));
        kept.push_back(std::move(copy));
    }

    Json trimmed = timeline;
    trimmed["clips"] = std::move(kept);
    if (const Json* captions = json_member(timeline, "captions"); captions && captions->is_array()) {
        Json rebased = Json::array();
        for (const Json& caption : *captions)
            if (auto copy = rebase_caption_to_range(caption, start, end)) rebased.push_back(std::move(*copy));
        trimmed["captions"] = std::move(rebased);
    }
    return trimmed;
}

}  // namespace vantrel::media
