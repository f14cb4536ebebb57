/*
 * Decides whether a timeline is only a cut list over one video, and converts between clips and
 * that cut list. Both the test and the conversion to segments take the enabled clips in position
 * order. The way back places segments end to end and writes the fixed values that the test looks
 * for.
 */
#include "store/single_source.h"

#include <cmath>
#include <vector>

#include "base/json_fields.h"
#include "base/timeline_clips.h"

namespace vantrel::store {

namespace {

double number_or(const Json& object, std::string_view key, double fallback) {
    const Json* member = json_member(object, key);
    return member && member->is_number() ? member->get<double>() : fallback;
}

// The pointers lead into `clips`, which must outlive the result and stay unchanged.
std::vector<const Json*> enabled_clips_by_position(const Json& clips) {
    std::vector<const Json*> enabled;
    if (clips.is_array())
        for (const Json& clip : clips)
            if (is_true_member(clip, "enabled")) enabled.push_back(&clip);
    sort_clips_by_position(enabled);
    return enabled;
}

bool has_positive_fade(const Json& clip) {
    for (const char* key : {"fadeIn", "fadeOut"}) {
        const Json* fade = json_member(clip, key);
        if (fade && fade->is_number() && fade->get<double>() > 0) return true;
    }
    return false;
}

// Integer-valued placement without a fraction: 1.0 does not count as 1.
bool shows_asset_unchanged(const Json& clip) {
    return json_values_equal(member_or_null(clip, "gain"), Json(1u)) &&
           json_values_equal(member_or_null(clip, "x"), Json(0u)) &&
           json_values_equal(member_or_null(clip, "y"), Json(0u)) &&
           json_values_equal(member_or_null(clip, "scale"), Json(1u));
}

}  // namespace

// The cheap refusals come first, then a walk over the enabled clips. A timeline without enabled
// clips passes that walk and counts as simple.
bool is_simple_timeline(const Json& document) {
    const Json* assets = json_member(document, "assets");
    if (!assets || !assets->is_array() || assets->size() != 1) return false;
    const Json& asset = (*assets)[0];
    if (!string_member_equals(asset, "kind", "video")) return false;

    const Json& timeline = member_or_null(document, "timeline");
    if (const Json* captions = json_member(timeline, "captions"); captions && captions->is_array() && !captions->empty())
        return false;

    if (const Json* tracks = json_member(timeline, "tracks"); tracks && tracks->is_array()) {
        for (const Json& track : *tracks) {
            if (!string_member_equals(track, "id", "v1")) continue;
            if (!is_true_member(track, "enabled") || is_true_member(track, "muted")) return false;
        }
    }

    const Json& clips = member_or_null(timeline, "clips");
    // Looks at disabled clips too: a fade on one of them also makes the timeline not simple.
    if (clips.is_array())
        for (const Json& clip : clips)
            if (has_positive_fade(clip)) return false;

    // A size missing on both sides compares as null with null and passes.
    for (const char* key : {"width", "height"})
        if (!json_values_equal(member_or_null(timeline, key), member_or_null(asset, key))) return false;

    const Json& asset_id = member_or_null(asset, "id");
    // Where the next clip must start. Clips cutting 2 to 5 and 8 to 9 must sit at 0 and 3, each
    // within 0.001, which absorbs rounding in the sums.
    double cursor = 0.0;
    for (const Json* clip : enabled_clips_by_position(clips)) {
        if (!json_values_equal(member_or_null(*clip, "assetId"), asset_id)) return false;
        if (!string_member_equals(*clip, "trackId", "v1")) return false;
        // A missing "at" reads as -1, so it can't pass for a clip placed at 0.
        if (std::fabs(number_or(*clip, "at", -1.0) - cursor) > 0.001) return false;
        if (!shows_asset_unchanged(*clip)) return false;
        cursor += number_or(*clip, "out", 0.0) - number_or(*clip, "in", 0.0);
    }
    return true;
}

// Drops "at", so gaps between clips are lost; only a simple timeline survives the trip there and
// back.
Json segments_of_timeline(const Json& clips) {
    Json segments = Json::array();
    for (const Json* clip : enabled_clips_by_position(clips)) {
        Json segment = Json::object();
        segment["id"] = member_or_null(*clip, "id");
        segment["label"] = member_or_null(*clip, "label");
        segment["start"] = member_or_null(*clip, "in");
        segment["end"] = member_or_null(*clip, "out");
        segment["enabled"] = true;
        segments.push_back(std::move(segment));
    }
    return segments;
}

Json clips_from_segments(const Json& segments, std::string_view asset_id) {
    Json clips = Json::array();
    if (!segments.is_array()) return clips;
    // Moves on only for enabled segments, so a disabled one leaves no gap: 0 to 4, a disabled 4 to
    // 6, then 6 to 7 gives positions 0 and 4.
    double position = 0.0;
    for (const Json& segment : segments) {
        if (!is_true_member(segment, "enabled")) continue;
        Json clip = Json::object();
        clip["id"] = member_or_null(segment, "id");
        clip["label"] = member_or_null(segment, "label");
        clip["assetId"] = std::string(asset_id);
        clip["trackId"] = "v1";
        // JSON has no infinity or NaN, which extreme segment times could add up to.
        clip["at"] = finite_or_null(position);
        clip["in"] = member_or_null(segment, "start");
        clip["out"] = member_or_null(segment, "end");
        clip["enabled"] = true;
        // Integers, not 1.0 or 0.0, because shows_asset_unchanged accepts only the integer form.
        clip["gain"] = 1u;
        clip["x"] = 0u;
        clip["y"] = 0u;
        clip["scale"] = 1u;
        clips.push_back(std::move(clip));
        position += number_or(segment, "end", 0.0) - number_or(segment, "start", 0.0);
    }
    return clips;
}

}  // namespace vantrel::store
