#include "store/document_refresh.h"

#include <optional>
#include <set>
#include <string>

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

}  // namespace

Json render_projection(const Json& document) {
    Json used = Json::array();
    const Json& assets = member_or_null(document, "assets");
    if (assets.is_array())
        for (const Json& asset : assets)
            if (asset_used_in_timeline(document, asset)) used.push_back(asset);
    Json projection = Json::object();
    projection["assets"] = std::move(used);
    projection["timeline"] = member_or_null(document, "timeline");
    return projection;
}

void prune_tracks(Json& timeline, const Json& previous_timeline) {
    const std::set<std::string> used_now = track_ids_of_clips(timeline);
    const std::set<std::string> used_before = track_ids_of_clips(previous_timeline);
    Json& tracks = timeline["tracks"];
    if (!tracks.is_array()) return;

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
