#pragma once
// Project documents and their parts, built as the program writes them, for
// tests to store, change and compare. Small enough to read in a test.

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/json.h"

namespace vantrel::testing {

inline constexpr const char* kProjectId = "0b7c6f3e-1d2a-4c5b-8e9f-a0b1c2d3e4f5";

// The members of an asset record, in the order an import writes them. The
// numbers are JSON so that each keeps its kind (unsigned, or double).
struct AssetFields {
    std::string id;
    std::string kind = "video";
    std::string path;  // empty: "/media/<id>.mp4"
    std::string name;  // empty: the id
    Json duration = 10.0;
    Json width = 1920u;
    Json height = 1080u;
    Json fps = 30.0;
    bool has_audio = true;
    Json size = 1000u;
};
Json asset_record(const AssetFields& fields);

// A 1920 × 1080 video at /media/<id>.mp4.
Json video_asset(const std::string& id, double duration = 10.0);
Json image_asset(const std::string& id, const std::string& path);
Json audio_asset(const std::string& id, const std::string& path, double duration = 10.0);
// An image asset whose picture is the first of `frame_count` rendered frames.
Json animation_asset(const std::string& id, const std::filesystem::path& frames, Json fps, double duration,
                     std::uint64_t frame_count);
// The record an import makes of a 320 × 240, 25 fps clip (see make_video_clip):
// id "a1", named after the file.
Json imported_clip_asset(const std::filesystem::path& file, double duration, bool has_audio = true);

Json clip(const std::string& id, const std::string& asset_id, const std::string& track_id, double at, double in,
          double out);
Json track(const std::string& id, const std::string& kind);

// A current-schema project at revision 1 showing `source` from 0 to 5 s.
Json current_project_document(const std::string& id = kProjectId);
// The same with the default canvas and tracks v1 and a1, but no assets and
// no clips.
Json empty_document(const std::string& id = kProjectId);

// `document` with two clips of real media made in `folder` on a 160 × 120
// canvas: `video_seconds` of picture and sound, then 2 s of a still picture,
// and one caption from 1 s to 4 s.
Json with_two_clips(Json document, const std::filesystem::path& folder, double video_seconds);

}  // namespace vantrel::testing
