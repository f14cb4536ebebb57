/*
 * Decides whether an edit changed what a document renders, and brings the parts that depend on the
 * timeline back in line with it. A caller takes copy_render_inputs before the edit and passes that
 * copy to renders_as_before afterwards. Both sides go through used_assets, so a change to an asset
 * that the timeline does not use leaves the answer unchanged. prune_tracks needs the timeline from
 * before the edit as well, while sync_legacy_fields works from the document as it now stands.
 */
#include "store/document_refresh.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json_fields.h"
#include "store/asset_record.h"
#include "store/project_document.h"
#include "store/single_source.h"

namespace vantrel::store {

namespace {

std::set<std::string> track_ids_of_clips(const Json& timeline) {
    std::set<std::string> ids;
    const Json& clips = member_or_null(timeline, "clips");
    if (clips.is_array())
        for (const Json& clip : clips)
            if (const std::string* id = json_string_member(clip, "trackId")) ids.insert(*id);
    return ids;
}

// The entries of `assets` that `timeline` uses, in their order.
std::vector<const Json*> used_assets(const Json& assets, const Json& timeline) {
    // The pointers lead into `assets`, so they hold only while that array is neither changed nor
    // destroyed.
    std::vector<const Json*> used;
    if (assets.is_array())
        for (const Json& asset : assets)
            if (asset_used_by_timeline(timeline, asset)) used.push_back(&asset);
    return used;
}

}  // namespace

Json render_projection(const Json& document) {
    Json used = Json::array();
    for (const Json* asset : used_assets(member_or_null(document, "assets"), member_or_null(document, "timeline")))
        used.push_back(*asset);
    Json projection = Json::object();
    projection["assets"] = std::move(used);
    projection["timeline"] = member_or_null(document, "timeline");
    return projection;
}

RenderInputs copy_render_inputs(const Json& document) {
    return RenderInputs{member_or_null(document, "assets"), member_or_null(document, "timeline")};
}

bool renders_as_before(const Json& document, const RenderInputs& before) {
    const Json& timeline = member_or_null(document, "timeline");
    if (!json_values_equal(timeline, before.timeline)) return false;
    // The timelines are equal from here on, so a difference can only come from the records or
    // order of the used assets.
    const std::vector<const Json*> now = used_assets(member_or_null(document, "assets"), timeline);
    const std::vector<const Json*> then = used_assets(before.assets, before.timeline);
    return std::equal(now.begin(), now.end(), then.begin(), then.end(),
                      [](const Json* a, const Json* b) { return json_values_equal(*a, *b); });
}

void prune_tracks(Json& timeline, const Json& previous_timeline) {
    const std::set<std::string> used_now = track_ids_of_clips(timeline);
    const std::set<std::string> used_before = track_ids_of_clips(previous_timeline);
    Json& tracks = timeline["tracks"];
    if (!tracks.is_array()) return;

    // The fallback is a copy because `tracks` is replaced below. The first video track without a
    // role is preferred, then simply the first track; an empty list has no fallback and stays
    // empty.
    std::optional<Json> fallback;
    for (const Json& track : tracks) {
        if (string_member_equals(track, "kind", "video") && member_or_null(track, "role").is_null()) {
            fallback = track;
            break;
        }
    }
    if (!fallback && !tracks.empty()) fallback = tracks.front();

    Json kept = Json::array();
    for (const Json& track : tracks) {
        const std::string* id = json_string_member(track, "id");
        // A track that had no clips before the change survives. With clips on A and B before and
        // only on A now, tracks A, B and C become A and C.
        if (id && (used_now.count(*id) || !used_before.count(*id))) kept.push_back(track);
    }
    if (kept.empty() && fallback) kept.push_back(std::move(*fallback));
    tracks = std::move(kept);
}

void sync_legacy_fields(Json& document) {
    document["segments"] = is_simple_timeline(document)
                               ? segments_of_timeline(member_or_null(member_or_null(document, "timeline"), "clips"))
                               : Json::array();
    const Json& assets = member_or_null(document, "assets");
    document["media"] = assets.is_array() && !assets.empty() && assets.front().is_object() ? assets.front()
                                                                                          : default_legacy_media();
}

}  // namespace vantrel::store
