/*
 * Builds project documents and moves them to and from disk by plain file access.
 * current_project_document combines video_asset and clip into a whole document, write_project
 * stores it below projects_root, and read_stored_document loads it from the folder that
 * write_project returned.
 */
#pragma once
// Projects written straight into a test's data directory, as another process
// or an earlier version of the program would have left them.

#include <filesystem>
#include <string>

#include "base/files.h"
#include "base/json.h"
#include "base/result.h"
#include "store/project_document.h"
#include "store/project_lookup.h"
#include "support/temp_home.h"

namespace vantrel::store::testing_fixture {

inline constexpr const char* kProjectId = "0b7c6f3e-1d2a-4c5b-8e9f-a0b1c2d3e4f5";

// The path is just text in the record; no media file is created, so tests that open the media need
// their own.
inline Json video_asset(const std::string& id, double duration = 10.0) {
    return Json{{"id", id},       {"kind", "video"},  {"path", "/media/" + id + ".mp4"},
                {"name", id},     {"duration", duration}, {"width", 1920u},
                {"height", 1080u}, {"fps", 30.0},     {"hasAudio", true}, {"size", 1000u}};
}

// The clip lasts out minus in and begins at the timeline position `at`. With at 0, in 0 and out 5
// it covers the first five seconds.
inline Json clip(const std::string& id, const std::string& asset_id, const std::string& track_id, double at,
                 double in, double out) {
    return Json{{"id", id}, {"assetId", asset_id}, {"trackId", track_id}, {"at", at}, {"in", in}, {"out", out},
                {"enabled", true}, {"gain", 1u}, {"x", 0u}, {"y", 0u}, {"scale", 1u}};
}

// A current-schema project at revision 1 showing `source` from 0 to 5 s.
inline Json current_project_document(const std::string& id = kProjectId) {
    Json timeline = default_timeline();
    // The clip refers to the asset "source" that is added to assets below; the two ids have to
    // change together.
    timeline["clips"].push_back(clip("c1", "source", "v1", 0.0, 0.0, 5.0));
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

inline std::filesystem::path projects_root(const testing::TempHome& home) { return home.data_dir() / "projects"; }

// Writes `document` as <root>/<folder>/project.json (folder: the id).
inline std::filesystem::path write_project(const testing::TempHome& home, const Json& document,
                                           std::string folder = {}) {
    // Passing a folder name lets a test store a document under a name that does not match its id.
    if (folder.empty()) folder = document.value("id", std::string(kProjectId));
    const std::filesystem::path directory = projects_root(home) / folder;
    std::filesystem::create_directories(directory);
    testing::write_text(directory / "project.json", to_pretty_json(document));
    return directory;
}

// Reads the file without the store's lookup, migration or deletion check, so deleted documents can
// be inspected too.
inline Json read_stored_document(const std::filesystem::path& directory) {
    return MUST(read_json_file(directory / "project.json"));
}

}  // namespace vantrel::store::testing_fixture
