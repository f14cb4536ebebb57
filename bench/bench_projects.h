#pragma once
// Projects for the benchmarks: as a transaction finds one after a while of
// editing, and the browser benchmark's at the store's limits.

#include <string>
#include <tuple>

#include "base/json.h"
#include "store/project_document.h"
#include "store/single_source.h"

namespace vantrel::bench {

inline constexpr const char* kBenchProjectId = "0b7c6f3e-1d2a-4c5b-8e9f-a0b1c2d3e4f5";

// The document of the bench project named `name`, its first asset the
// legacy single source, with `history_entries` entries that each hold a copy
// of the assets and the timeline.
inline Json bench_document(const std::string& name, Json assets, Json timeline, int history_entries) {
    const Json segments = store::segments_of_timeline(timeline["clips"]);
    Json document = {{"id", kBenchProjectId}, {"name", name}, {"revision", 1u}, {"renderRevision", 1u},
                     {"createdAt", "2024-01-01T00:00:00.000Z"}, {"updatedAt", "2024-01-01T00:00:00.000Z"},
                     {"schemaVersion", 2u}, {"assets", assets}, {"timeline", timeline},
                     {"media", assets[0]}, {"segments", segments},
                     {"history", Json::array()}, {"lastAction", "创建项目"}};
    for (int i = 0; i < history_entries; ++i)
        document["history"].push_back(Json{{"assets", assets}, {"timeline", timeline}, {"segments", segments},
                                           {"cover", nullptr}, {"coverGroup", nullptr}, {"reason", "编辑"}});
    return document;
}

// One long video asset, clips end to end on "v1", captions, and history
// entries that each hold a copy of the assets and the timeline.
inline Json project_in_use(int clip_count, int history_entries, int caption_count = 0) {
    const Json asset = {{"id", "source"}, {"kind", "video"},    {"path", "/media/a.mp4"}, {"name", "a.mp4"},
                        {"duration", 86400.0}, {"width", 1920u}, {"height", 1080u},      {"fps", 30.0},
                        {"hasAudio", true},    {"size", 1u}};
    Json timeline = store::default_timeline();
    for (int i = 0; i < clip_count; ++i)
        timeline["clips"].push_back(Json{{"id", "c" + std::to_string(i)}, {"label", "片段"}, {"assetId", "source"},
                                         {"trackId", "v1"}, {"at", i * 2.0}, {"in", i * 2.0}, {"out", i * 2.0 + 1.5},
                                         {"enabled", true}, {"gain", 1u}, {"x", 0u}, {"y", 0u}, {"scale", 1u}});
    for (int i = 0; i < caption_count; ++i)
        timeline["captions"].push_back(Json{{"id", "s" + std::to_string(i)}, {"start", i * 0.04},
                                            {"end", i * 0.04 + 0.03},
                                            {"text", "第 " + std::to_string(i) + " 句字幕，说的是这一段画面里的事"}});
    return bench_document("bench", Json::array({asset}), std::move(timeline), history_entries);
}

// The browser benchmark's project at the store's limits (its
// frontend/tests/support/large-project.ts), for the window to be measured on
// the same one: 200 clips over three video tracks and an audio track, four
// side by side at each step of 12 s (10 s each, a 2 s gap), the captions
// spread evenly over those 600 s, and `history_entries` earlier timelines.
// `video` and `audio` are the two assets; their paths are the caller's.
inline Json project_at_limits(int caption_count, int history_entries, Json video, Json audio) {
    Json timeline = store::default_timeline();
    timeline["tracks"] = Json::array();
    for (const auto& [id, name, kind] : {std::tuple{"v1", "V1", "video"}, std::tuple{"v2", "V2", "video"},
                                         std::tuple{"v3", "V3", "video"}, std::tuple{"a1", "A1", "audio"}})
        timeline["tracks"].push_back(
            Json{{"id", id}, {"name", name}, {"kind", kind}, {"enabled", true}, {"muted", false}});
    constexpr int kClips = 200;
    for (int i = 0; i < kClips; ++i) {
        const Json& track = timeline["tracks"][i % 4];
        const double at = (i / 4) * 12.0;
        const bool sound = track["kind"] == "audio";
        timeline["clips"].push_back(Json{{"id", "c" + std::to_string(i)}, {"assetId", sound ? audio["id"] : video["id"]},
                                         {"trackId", track["id"]}, {"label", "Clip " + std::to_string(i)},
                                         {"at", at}, {"in", at}, {"out", at + 10}, {"enabled", true},
                                         {"gain", 1u}, {"x", 0u}, {"y", 0u}, {"scale", 1u}});
    }
    const double length = (kClips / 4) * 12.0;
    const double step = length / caption_count;
    for (int i = 0; i < caption_count; ++i)
        timeline["captions"].push_back(Json{{"id", "k" + std::to_string(i)}, {"start", i * step},
                                            {"end", i * step + step * 0.8}, {"text", "word " + std::to_string(i)}});
    return bench_document("Big", Json::array({std::move(video), std::move(audio)}), std::move(timeline),
                          history_entries);
}

}  // namespace vantrel::bench
