/*
 * Builds the JSON of assets, clips, tracks and whole projects. The asset helpers end up in
 * asset_record, which fixes the set of members. current_project_document starts from the store's
 * default timeline, empty_document cuts its result down, and with_two_clips changes a document
 * handed to it. That last one also creates media files; the others only build values.
 */
#include "tests/support/store/project_documents.h"

#include "store/project_document.h"
#include "tests/support/media_files.h"

namespace vantrel::testing {
namespace fs = std::filesystem;

// Id "b" alone gives the path "/media/b.mp4" and the name "b". The ".mp4" does not depend on the
// kind, so the image and audio helpers ask for a path of their own.
Json asset_record(const AssetFields& fields) {
    return Json{{"id", fields.id},
                {"kind", fields.kind},
                {"path", fields.path.empty() ? "/media/" + fields.id + ".mp4" : fields.path},
                {"name", fields.name.empty() ? fields.id : fields.name},
                {"duration", fields.duration},
                {"width", fields.width},
                {"height", fields.height},
                {"fps", fields.fps},
                {"hasAudio", fields.has_audio},
                {"size", fields.size}};
}

Json video_asset(const std::string& id, double duration) { return asset_record({.id = id, .duration = duration}); }

Json image_asset(const std::string& id, const std::string& path) {
    // A still has no length or rate of its own, so both are an unsigned 0. The name is left empty
    // and becomes the id.
    return asset_record({.id = id, .kind = "image", .path = path, .duration = 0u, .width = 640u, .height = 480u,
                         .fps = 0u, .has_audio = false, .size = 100u});
}

Json audio_asset(const std::string& id, const std::string& path, double duration) {
    // has_audio is not set because its default is already true.
    return asset_record({.id = id, .kind = "audio", .path = path, .duration = duration, .width = 0u, .height = 0u,
                         .fps = 0u, .size = 100u});
}

Json animation_asset(const std::string& id, const fs::path& frames, Json fps, double duration,
                     std::uint64_t frame_count) {
    // Frames are numbered from 0 with six digits. The asset itself keeps the duration and fps 0 of
    // a still; the length and rate of the animation stand only under "graphic".
    Json asset = image_asset(id, (frames / "frame-000000.png").string());
    asset["graphic"] = Json{{"engine", "remotion"},       {"duration", duration},
                            {"fps", std::move(fps)},      {"framesPath", frames.string()},
                            {"frameCount", frame_count},  {"params", Json{{"title", "你好"}}},
                            {"renderVersion", 1u}};
    return asset;
}

Json imported_clip_asset(const fs::path& file, double duration, bool has_audio) {
    // The stem drops the extension: "talk.mp4" is named "talk".
    return asset_record({.id = "a1", .path = file.string(), .name = file.stem().string(), .duration = duration,
                         .width = 320u, .height = 240u, .fps = 25.0, .has_audio = has_audio});
}

// `at` is the place on the timeline, `in` and `out` bound the part of the asset shown. With at 6,
// in 0 and out 2 the clip covers seconds 6 to 8.
Json clip(const std::string& id, const std::string& asset_id, const std::string& track_id, double at, double in,
          double out) {
    return Json{{"id", id}, {"assetId", asset_id}, {"trackId", track_id}, {"at", at}, {"in", in}, {"out", out},
                {"enabled", true}, {"gain", 1u}, {"x", 0u}, {"y", 0u}, {"scale", 1u}};
}

Json track(const std::string& id, const std::string& kind) {
    return Json{{"id", id}, {"name", id}, {"kind", kind}, {"enabled", true}, {"muted", false}};
}

Json current_project_document(const std::string& id) {
    // The clip added next names track "v1", which has to come with the default timeline.
    Json timeline = store::default_timeline();
    timeline["clips"].push_back(clip("c1", "source", "v1", 0.0, 0.0, 5.0));
    // "media" repeats the record of the only asset; a test that changes one and wants them equal
    // must change both.
    return Json{{"id", id},
                {"name", "测试项目"},
                {"revision", 1u},
                {"renderRevision", 1u},
                {"createdAt", "2024-01-01T00:00:00.000Z"},
                {"updatedAt", "2024-01-01T00:00:00.000Z"},
                {"schemaVersion", 2u},
                {"assets", Json::array({video_asset("source")})},
                {"timeline", timeline},
                {"media", video_asset("source")},
                {"segments", Json::array()},
                {"history", Json::array()},
                {"lastAction", "创建项目"}};
}

Json empty_document(const std::string& id) {
    Json document = current_project_document(id);
    // Assets and clips go together, as c1 would otherwise name an asset that is gone.
    document["assets"] = Json::array();
    document["timeline"]["clips"] = Json::array();
    return document;
}

Json with_two_clips(Json document, const fs::path& folder, double video_seconds) {
    const fs::path video = make_video_clip(folder / "clip.mp4", {.seconds = video_seconds});
    const fs::path still = make_image(folder / "still.png", "testsrc=s=160x120");
    // video_asset fills in a made-up path, which must give way to the file just rendered.
    Json video_record = video_asset("video", video_seconds);
    video_record["path"] = video.string();
    document["assets"] = Json::array({video_record, image_asset("still", still.string())});
    Json& timeline = document["timeline"];
    timeline["width"] = 160u;
    timeline["height"] = 120u;
    timeline["fps"] = 25u;
    // The still begins where the video ends. With video_seconds 3, c1 covers 0 to 3 and c2 covers
    // 3 to 5, so the caption from 1 to 4 runs across the cut.
    timeline["clips"] = Json::array(
        {clip("c1", "video", "v1", 0.0, 0.0, video_seconds), clip("c2", "still", "v1", video_seconds, 0.0, 2.0)});
    timeline["captions"] = Json::array({Json{{"id", "t1"}, {"start", 1.0}, {"end", 4.0}, {"text", "你好"}}});
    return document;
}

}  // namespace vantrel::testing
