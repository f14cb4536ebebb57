/*
 * Builds the JSON records from which export tests assemble a project: assets, tracks and a
 * document without clips. The records refer to one another by id, so a clip has to name the id of
 * an asset and of a track that the test also puts in the document. The functions return fresh
 * values, which a test may alter before storing them.
 */
#pragma once
// Project documents for the export tests: assets of every kind and clips on
// the default tracks, small enough to read in a test.

#include <filesystem>
#include <string>

#include "base/json.h"
#include "store/project_document.h"
#include "store/project_fixture.h"

namespace vantrel::media::export_fixture {

using store::testing_fixture::clip;
using store::testing_fixture::video_asset;

inline Json image_asset(const std::string& id, const std::string& path) {
    return Json{{"id", id},          {"kind", "image"},   {"path", path},     {"name", id},
                {"duration", 0u},    {"width", 640u},     {"height", 480u},   {"fps", 0u},
                {"hasAudio", false}, {"size", 100u}};
}

inline Json audio_asset(const std::string& id, const std::string& path, double duration = 10.0) {
    return Json{{"id", id},           {"kind", "audio"},  {"path", path},   {"name", id},
                {"duration", duration}, {"width", 0u},    {"height", 0u},   {"fps", 0u},
                {"hasAudio", true},   {"size", 100u}};
}

// An animation is an image asset, pointing at its first frame, with a "graphic" part added. Its
// length and rate live there, while the outer duration and fps stay 0. The rate is passed as Json
// so that a test decides whether it is stored as 30 or 30.0.
inline Json animation_asset(const std::string& id, const std::filesystem::path& frames, Json fps, double duration,
                            std::uint64_t frame_count) {
    Json asset = image_asset(id, (frames / "frame-000000.png").string());
    asset["graphic"] = Json{{"engine", "remotion"},       {"duration", duration},
                            {"fps", std::move(fps)},      {"framesPath", frames.string()},
                            {"frameCount", frame_count},  {"params", Json{{"title", "你好"}}},
                            {"renderVersion", 1u}};
    return asset;
}

inline Json track(const std::string& id, const std::string& kind) {
    return Json{{"id", id}, {"name", id}, {"kind", kind}, {"enabled", true}, {"muted", false}};
}

// A document with the default canvas and tracks v1 and a1, no clips.
inline Json empty_document(const std::string& id = store::testing_fixture::kProjectId) {
    // Only assets and clips are emptied; the rest of the default document, such as its tracks,
    // stays.
    Json document = store::testing_fixture::current_project_document(id);
    document["assets"] = Json::array();
    document["timeline"]["clips"] = Json::array();
    return document;
}

}  // namespace vantrel::media::export_fixture
