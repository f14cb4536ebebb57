/*
 * Checks a timeline against fixed limits and the document's assets, and stops at the first rule
 * that fails. validate_timeline runs the checks in an order they depend on: tracks come first
 * because clips are looked up in them, and clips come before overlaps because the overlap
 * arithmetic reads their numbers unchecked. Each check returns a Result, and TRY passes a failure
 * straight up to the caller. Nothing is kept between calls; the sets of seen ids hold views into
 * the JSON, which stays unchanged meanwhile.
 */
#include "store/timeline_validation.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "base/json_fields.h"
#include "base/non_negative_integer.h"
#include "base/timeline_clips.h"
#include "base/unicode.h"
#include "store/asset_record.h"

namespace vantrel::store {

namespace {

// 24 hours. It bounds a clip's position, a clip's length, the total length and caption ends alike.
constexpr double kMaxSeconds = 86400.0;
// Rounding slack of clip ends against media and neighbours.
constexpr double kEndTolerance = 0.001;

// A member written as a non-negative integer (no fraction, no exponent).
std::optional<std::uint64_t> json_integer_member(const Json& object, std::string_view key) {
    const Json* member = json_member(object, key);
    return member ? non_negative_integer(*member) : std::nullopt;
}

bool is_boolean_member(const Json& object, std::string_view key) {
    const Json* member = json_member(object, key);
    return member && member->is_boolean();
}

// The result points into `entries` and is null when nothing matches; check_clip turns null into
// its own message through require_present.
const Json* first_with_id(const Json& entries, const Json& id) {
    for (const Json& entry : entries)
        if (json_values_equal(member_or_null(entry, "id"), id)) return &entry;
    return nullptr;
}

Result<void> check_canvas(const Json& timeline) {
    for (const char* key : {"width", "height"}) {
        const auto size = json_integer_member(timeline, key);
        TRY(ensure_condition(size.has_value(), "画布尺寸无效"));
        // Both limits are included: 16, 1080 and 4096 pass, while 1081 and 4098 fail.
        TRY(ensure_condition(*size >= 16 && *size <= 4096 && *size % 2 == 0, "画布尺寸需为 16–4096 偶数"));
    }
    // Only whole rates from 1 to 60 pass, so 30 is accepted and 29.97 is refused.
    const auto fps = json_integer_member(timeline, "fps");
    return ensure_condition(fps && *fps >= 1 && *fps <= 60, "帧率无效");
}

Result<void> check_tracks(const Json& tracks) {
    std::set<std::string_view> seen;
    for (const Json& track : tracks) {
        // The role may be absent or null. Any other value must be "graphics", and then only on a
        // video track.
        if (const Json* role = json_member(track, "role"); role && !role->is_null())
            TRY(ensure_condition(*role == "graphics" && string_member_equals(track, "kind", "video"), "MG 需使用视频轨道"));
        const std::string_view id = TRY(require_string_field(track, "id"));
        // The limit of 80 counts bytes, not characters. insert() reports false for an id already
        // seen, so one expression covers both the length and the duplicate rule.
        TRY(ensure_condition(!id.empty() && id.size() <= 80 && seen.insert(id).second, "轨道 ID 无效或重复"));
        const std::string_view kind = TRY(require_string_field(track, "kind"));
        TRY(ensure_condition(kind == "audio" || kind == "video", "轨道参数无效"));
        TRY(ensure_condition(is_boolean_member(track, "enabled") && is_boolean_member(track, "muted"), "轨道参数无效"));
    }
    return {};
}

struct Placement {
    const char* key;
    double lowest;
    double highest;
};

// Both ends of each range are allowed. These members are required, unlike the fades, which may be
// left out.
constexpr Placement kPlacements[] = {
    {"at", 0.0, kMaxSeconds}, {"gain", 0.0, 1.0}, {"x", -1.0, 1.0}, {"y", -1.0, 1.0}, {"scale", 0.05, 2.0},
};

Result<void> check_clip(const Json& clip, const Json& tracks, const Json& assets) {
    const Json* asset_list = TRY(require_present(assets.is_array() ? &assets : nullptr, "无效素材"));
    const Json* asset = TRY(require_present(first_with_id(*asset_list, member_or_null(clip, "assetId")), "不存在的素材"));
    const Json* track = TRY(require_present(first_with_id(tracks, member_or_null(clip, "trackId")), "不存在的轨道"));
    // Audio goes with audio only. Every other asset kind, such as an image, needs a track that is
    // not audio.
    TRY(ensure_condition(string_member_equals(*asset, "kind", "audio") == string_member_equals(*track, "kind", "audio"),
                         "素材与轨道类型不匹配"));

    const double in = TRY(get_number_field(clip, "in"));
    const double out = TRY(get_number_field(clip, "out"));
    // An animation can be shown only as far as its frames are rendered, so its end is held against
    // graphic.duration, with a message of its own.
    if (is_animation_asset(*asset)) {
        const double rendered = TRY(get_number_field(member_or_null(*asset, "graphic"), "duration"));
        TRY(ensure_condition(out <= rendered + kEndTolerance, "动画裁剪超出已渲染时长，请先延长动画实例"));
    }
    const double length = out - in;
    // The length is measured in media time: in 2.0 and out 5.0 give 3.0 seconds.
    TRY(ensure_condition(in >= 0 && length >= 0.04 && length <= kMaxSeconds, "片段入出点超出素材范围"));
    // Images have no media length to run past, so their out point is bounded only by the length
    // rule above. With a duration of 10, other assets may end at 10.001.
    if (!string_member_equals(*asset, "kind", "image")) {
        const double duration = TRY(get_number_field(*asset, "duration"));
        TRY(ensure_condition(out <= duration + kEndTolerance, "片段入出点超出素材范围"));
    }

    for (const Placement& placement : kPlacements) {
        const double value = TRY(get_number_field(clip, placement.key));
        TRY(ensure_condition(value >= placement.lowest && value <= placement.highest,
                             std::string("片段 ") + placement.key + " 超出范围"));
    }
    // Each fade is measured by itself against the clip's length; a missing or null one is skipped.
    for (const char* key : {"fadeIn", "fadeOut"}) {
        if (member_or_null(clip, key).is_null()) continue;
        const double fade = TRY(get_number_field(clip, key));
        TRY(ensure_condition(fade >= 0 && fade <= length, "渐变时长超出片段"));
    }
    return {};
}

Result<void> check_clips(const Json& clips, const Json& tracks, const Json& assets) {
    std::set<std::string_view> seen;
    for (const Json& clip : clips) {
        const std::string_view id = TRY(require_string_field(clip, "id"));
        TRY(ensure_condition(!id.empty() && id.size() <= 80 && seen.insert(id).second, "片段 ID 无效或重复"));
        TRY(ensure_condition(is_boolean_member(clip, "enabled"), "片段状态无效"));
        // Runs for disabled clips too, so a clip that is switched on later already has valid
        // numbers and references.
        TRY(check_clip(clip, tracks, assets));
    }
    return {};
}

// Every enabled clip passed check_clip, so its at, in and out are numbers.
Result<void> check_overlaps(const Json& clips, const Json& tracks) {
    for (const Json& track : tracks) {
        auto ordered = collect_enabled_clips_of_track(clips, track);
        sort_clips_by_position(ordered);
        // Comparing neighbours is enough: a clip lasts at least 0.04 s, far more than the
        // tolerance, so each end lies later than the one before it.
        for (std::size_t i = 1; i < ordered.size(); ++i) {
            const Json& prev = *ordered[i - 1];
            // A clip at 10 with in 2 and out 5 ends at 13. The next may start at 12.9995, within
            // the tolerance, but not at 12.9.
            const double prev_end = (prev["at"].get<double>() + prev["out"].get<double>()) - prev["in"].get<double>();
            TRY(ensure_condition((*ordered[i])["at"].get<double>() >= prev_end - kEndTolerance, "同轨片段不能重叠"));
        }
    }
    return {};
}

Result<void> check_caption_track_name(const Json& timeline) {
    const Json* name = json_member(timeline, "captionTrackName");
    if (!name) return {};
    // A null name is refused here; only leaving the member out is allowed. White space alone
    // counts as empty, and the limit of 80 counts Unicode scalar values, not bytes.
    const bool valid = name->is_string() && !trim_white_space(name->get_ref<const std::string&>()).empty() &&
                       count_scalar_values(name->get_ref<const std::string&>()) <= 80;
    return ensure_condition(valid, "字幕轨道名称无效");
}

Result<void> check_captions(const Json& timeline) {
    const Json* captions = json_member(timeline, "captions");
    // Captions are optional, so a timeline without a caption array passes.
    if (!captions || !captions->is_array()) return {};
    TRY(ensure_condition(captions->size() <= 10000, "字幕过多"));
    std::set<std::string_view> seen;
    for (const Json& caption : *captions) {
        const std::string_view id = TRY(require_string_field(caption, "id"));
        TRY(ensure_condition(seen.insert(id).second, "字幕时间或 ID 无效"));
        const double start = TRY(get_number_field(caption, "start"));
        TRY(ensure_condition(start >= 0, "字幕时间或 ID 无效"));
        const double end = TRY(get_number_field(caption, "end"));
        // A caption must last longer than zero seconds; captions may overlap, as only their own
        // times are checked.
        TRY(ensure_condition(end > start && end <= kMaxSeconds, "字幕时间或 ID 无效"));
        const std::string_view text = TRY(require_string_field(caption, "text"));
        TRY(ensure_condition(count_scalar_values(text) <= 2000, "字幕过长"));
    }
    return {};
}

}  // namespace

Result<void> validate_timeline(const Json& timeline, const Json& assets) {
    TRY(check_canvas(timeline));
    const Json* tracks = TRY(require_array_field(timeline, "tracks"));
    const Json* clips = TRY(require_array_field(timeline, "clips"));
    // At least one track is required, but a timeline without clips is valid.
    TRY(ensure_condition(!tracks->empty() && tracks->size() <= 16 && clips->size() <= 200, "轨道或片段数量超出限制"));
    TRY(check_tracks(*tracks));
    TRY(check_clips(*clips, *tracks, assets));
    TRY(check_overlaps(*clips, *tracks));
    // The clip rules bound position and length separately: a clip at 86000 lasting 1000 seconds
    // passes them, yet ends at 87000.
    TRY(ensure_condition(compute_timeline_duration(timeline) <= kMaxSeconds, "时间轴不能超过 24 小时"));
    TRY(check_caption_track_name(timeline));
    return check_captions(timeline);
}

}  // namespace vantrel::store
