/*
 * Makes timeline captions by intersecting an asset's utterances with the source range of each
 * enabled clip that shows it. generate_captions gathers the new captions before it drops old ones,
 * so a run that makes none ends with an error and stores nothing. Old captions picked by
 * replaced_by_this_run give way and the others stay. Both groups are then sorted by start, and the
 * whole timeline goes to the store with the expected revision.
 */
#include "content/transcript_captions.h"

#include <algorithm>

#include "base/json_fields.h"
#include "base/uuid.h"
#include "content/transcript_document.h"
#include "store/project_document.h"
#include "store/timeline_edits.h"

namespace vantrel::content {
namespace {

using TrackIds = std::optional<std::vector<std::string>>;

bool listed(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

Result<void> check_selected_tracks(const Json& timeline, const std::vector<std::string>& track_ids) {
    // An empty list is an error, whereas no list at all means every track, so the two are not
    // interchangeable.
    if (track_ids.empty()) return Error("至少选择一条轨道");
    const Json* tracks = TRY(require_array_field(timeline, "tracks"));
    for (const std::string& id : track_ids) {
        // The id and the enabled flag must belong to the same track. One unusable id refuses the
        // whole run.
        const bool usable = std::any_of(tracks->begin(), tracks->end(), [&](const Json& track) {
            return string_member_equals(track, "id", id) && is_true_member(track, "enabled");
        });
        if (!usable) return Error("所选轨道不可用：" + id);
    }
    return {};
}

bool clip_takes_part(const Json& clip, std::string_view asset_id, const TrackIds& track_ids) {
    if (!string_member_equals(clip, "assetId", asset_id) || !is_true_member(clip, "enabled")) return false;
    if (!track_ids) return true;
    const std::string* track = json_string_member(clip, "trackId");
    // Under a selection, a clip without a text `trackId` is left out, as it cannot be matched to a
    // listed track.
    return track && listed(*track_ids, *track);
}

// The captions of the utterances that `clip` shows, at timeline time.
Result<void> append_clip_captions(const Json& clip, const Json& transcript, std::string_view asset_id,
                                  Json& captions) {
    const Json* utterances = TRY(require_array_field(transcript, "utterances"));
    for (const Json& utterance : *utterances) {
        const double start = TRY(get_number_field(utterance, "start"));
        const double in = TRY(get_number_field(clip, "in"));
        const double end = TRY(get_number_field(utterance, "end"));
        const double out = TRY(get_number_field(clip, "out"));
        const double visible_start = std::max(start, in);
        const double visible_end = std::min(end, out);
        // An utterance that only touches the clip's edge, ending exactly at `in` for example, gets
        // no caption.
        if (!(visible_start < visible_end)) continue;
        const double at = TRY(get_number_field(clip, "at"));
        Json caption = Json::object();
        caption["id"] = new_uuid_v4();
        // Source time is shifted to timeline time. A clip with in 10, out 20 and at 100 shows an
        // utterance of 8–12 during 10–12, which gives a caption at 100–102.
        caption["start"] = finite_or_null(visible_start + at - in);
        caption["end"] = finite_or_null(visible_end + at - in);
        // The full text is kept even when the clip shows only part of the utterance.
        caption["text"] = member_or_null(utterance, "text");
        caption["assetId"] = std::string(asset_id);
        caption["trackId"] = member_or_null(clip, "trackId");
        captions.push_back(std::move(caption));
    }
    return {};
}

// Captions an earlier run made for this asset and selection.
bool replaced_by_this_run(const Json& caption, std::string_view asset_id, const TrackIds& track_ids) {
    if (!string_member_equals(caption, "assetId", asset_id)) return false;
    if (!track_ids) return true;
    const std::string* track = json_string_member(caption, "trackId");
    // Unlike clips, captions without a text `trackId` do match a selection, so they are replaced
    // whichever tracks were chosen.
    return !track || listed(*track_ids, *track);
}

// Captions without a numeric start come first.
bool starts_before(const Json& a, const Json& b) {
    const Json& left = member_or_null(a, "start");
    const Json& right = member_or_null(b, "start");
    // Testing the right side first makes two captions without a numeric start equal in both
    // directions, which the sort needs for a consistent order.
    if (!right.is_number()) return false;
    if (!left.is_number()) return true;
    return left.get<double>() < right.get<double>();
}

}  // namespace

Result<Json> generate_captions(std::string_view project_id, std::uint64_t expected_revision,
                               std::string_view asset_id, const TrackIds& track_ids) {
    const Json document = TRY(store::read_project_document(project_id));
    const Json transcript = TRY(load_asset_transcript(project_id, std::string(asset_id)));
    // A copy, because its captions are replaced below while `document` is const; the other members
    // go back to the store as they were read.
    Json timeline = member_or_null(document, "timeline");
    if (track_ids) TRY(check_selected_tracks(timeline, *track_ids));

    Json made = Json::array();
    const Json* clips = TRY(require_array_field(timeline, "clips"));
    for (const Json& clip : *clips)
        if (clip_takes_part(clip, asset_id, track_ids)) TRY(append_clip_captions(clip, transcript, asset_id, made));
    if (made.empty()) return Error("时间轴上没有包含该文稿的片段");

    Json captions = Json::array();
    if (const Json* present = json_member(timeline, "captions"); present && present->is_array())
        for (const Json& caption : *present)
            if (!replaced_by_this_run(caption, asset_id, track_ids)) captions.push_back(caption);
    for (Json& caption : made) captions.push_back(std::move(caption));
    // Stable, so at equal starts the kept captions stay ahead of the new ones appended after them.
    std::stable_sort(captions.begin(), captions.end(), starts_before);

    timeline["captions"] = std::move(captions);
    return store::set_timeline(project_id, expected_revision, "从文稿生成字幕", std::move(timeline));
}

}  // namespace vantrel::content
