/*
 * Turns parsed project JSON into the current shape and supplies the default parts used for that.
 * Reading finds the folder, parses project.json and passes the result to checked_project_document,
 * which normalises first and compares the id second. Normalising builds `assets` and `timeline`
 * out of the single `media` record and the `segments` when there is no `assets` array. The changes
 * are made on a document passed by value, so nothing here reaches the disk.
 */
#include "store/project_document.h"

#include <optional>

#include "base/files.h"
#include "store/project_lookup.h"
#include "store/single_source.h"

namespace vantrel::store {

namespace fs = std::filesystem;

namespace {

Json default_track(const char* id, const char* name, const char* kind) {
    Json track = Json::object();
    track["id"] = id;
    track["name"] = name;
    track["kind"] = kind;
    track["enabled"] = true;
    track["muted"] = false;
    return track;
}

// The single source of a first-schema document as the project's asset list,
// and a timeline at the source's size showing its enabled segments.
void migrate_first_schema(Json& document) {
    // `media`, like `segments` below, points into the document, and adding a member may move the
    // others. Both are used up before `assets` and `timeline` are assigned at the end.
    const Json* media = json_member(document, "media");
    Json asset = media ? *media : Json();
    if (asset.is_null()) asset = Json::object();
    asset["id"] = "source";
    asset["kind"] = "video";
    const std::string* path = json_string_member(asset, "path");
    // An empty path, as in default_legacy_media, means there is no source and gives an empty asset
    // list. A record with no path member at all still becomes an asset.
    const bool no_source = path && path->empty();

    Json timeline = default_timeline();
    for (const char* key : {"width", "height"}) {
        const Json* size = media ? json_member(*media, key) : nullptr;
        // Each side is judged alone, and one that is under 16, negative or fractional keeps its
        // default: a 1280 × 8 source gives a 1280 × 1080 timeline.
        if (size && size->is_number_unsigned() && size->get<std::uint64_t>() >= 16) timeline[key] = *size;
    }
    const Json* segments = json_member(document, "segments");
    timeline["clips"] = clips_from_segments(segments ? *segments : Json(), "source");

    document["assets"] = no_source ? Json::array() : Json::array({std::move(asset)});
    document["timeline"] = std::move(timeline);
}

}  // namespace

Json default_timeline() {
    Json timeline = Json::object();
    timeline["width"] = 1920u;
    timeline["height"] = 1080u;
    timeline["fps"] = 30u;
    timeline["tracks"] = Json::array({default_track("v1", "V1", "video"), default_track("a1", "A1", "audio")});
    timeline["clips"] = Json::array();
    timeline["captions"] = Json::array();
    return timeline;
}

Json default_legacy_media() {
    Json media = Json::object();
    media["path"] = "";
    media["name"] = "";
    media["duration"] = 0u;
    media["width"] = 1920u;
    media["height"] = 1080u;
    media["fps"] = 30u;
    media["hasAudio"] = false;
    media["size"] = 0u;
    return media;
}

Result<Json> normalize_project_document(Json document) {
    if (!document.is_object()) return Error("项目文件格式无效");
    if (const Json* deleted = json_member(document, "deletedAt"); deleted && !deleted->is_null())
        return Error("项目已删除");
    const Json* assets = json_member(document, "assets");
    // A migrated document has the array, so normalising it a second time does not migrate it
    // again.
    if (!assets || !assets->is_array()) {
        const Json* media = json_member(document, "media");
        if (media && !media->is_null() && !media->is_object()) return Error("项目文件格式无效");
        migrate_first_schema(document);
    }
    const Json* render_revision = json_member(document, "renderRevision");
    if (!render_revision || render_revision->is_null()) {
        const Json* revision = json_member(document, "revision");
        // The right side is evaluated before the left, so the copy is made before operator[]
        // inserts the new member. Without a `revision` the value is null.
        document["renderRevision"] = revision ? *revision : Json();
    }
    return document;
}

bool document_holds_project(const Json& parsed, std::string_view project_id) {
    const std::string* id = json_string_member(parsed, "id");
    return id && *id == project_id;
}

Result<Json> checked_project_document(Json parsed, std::string_view project_id) {
    // Normalising comes first, so a deleted document reports its deletion even when its id does
    // not match either.
    Json document = TRY(normalize_project_document(std::move(parsed)));
    if (!document_holds_project(document, project_id)) return Error("项目 ID 与目录内容不匹配");
    return document;
}

Result<Json> read_project_document(std::string_view project_id) {
    // A folder found by name is settled by reading its whole document, which
    // is then the one returned: one parse per read.
    std::optional<Json> parsed;
    // An unreadable candidate, or one naming another id, answers false, so the search goes on
    // instead of failing.
    const auto folder = TRY(find_project_directory(project_id, [&](const fs::path& candidate) -> Result<bool> {
        auto document = read_json_file(project_document_path(candidate));
        if (!document.ok() || !document_holds_project(*document, project_id)) return false;
        parsed = std::move(document).value();
        return true;
    }));
    // Empty when the folder was found by its bare id or is only the fallback path; the file is
    // then read here, and a missing one fails with the read error.
    if (parsed) return checked_project_document(std::move(*parsed), project_id);
    return read_project_document_in(folder, project_id);
}

Result<Json> read_project_document_in(const fs::path& project_directory, std::string_view project_id) {
    return checked_project_document(TRY(read_json_file(project_document_path(project_directory))), project_id);
}

}  // namespace vantrel::store
