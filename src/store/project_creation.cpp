/*
 * Creates a project on disk and returns its first document. The name is cleaned and checked before
 * anything specific to the project is created; then the storage root is prepared, a folder
 * claimed, the document written and the workspace folders added. Each step returns its error at
 * once, so later steps can rely on the earlier ones.
 */
#include "store/project_creation.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "base/analytics.h"
#include "base/files.h"
#include "base/time.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "store/data_directory.h"
#include "store/project_document.h"
#include "store/project_lookup.h"
#include "store/project_slug.h"
#include "store/project_storage.h"
#include "store/project_workspace_dirs.h"

namespace vantrel::store {

namespace fs = std::filesystem;

namespace {

// An empty name gets the default title, which also covers a name of white space alone, since
// create_project trims it first.
Json new_project_document(std::string id, std::string_view name) {
    Json document = Json::object();
    document["id"] = std::move(id);
    document["name"] = name.empty() ? std::string("未命名项目") : std::string(name);
    document["revision"] = 1u;
    document["renderRevision"] = 1u;
    document["createdAt"] = now_rfc3339();
    document["updatedAt"] = now_rfc3339();
    document["schemaVersion"] = 2u;
    document["assets"] = Json::array();
    document["timeline"] = default_timeline();
    document["media"] = default_legacy_media();
    document["segments"] = Json::array();
    document["history"] = Json::array();
    document["lastAction"] = "创建项目";
    return document;
}

}  // namespace

// The claim on a folder is its creation: a name that exists already belongs
// to someone else, so the next, longer suffix is tried.
Result<fs::path> create_project_folder(const fs::path& storage, const std::string& slug, const std::string& id) {
    // For an id starting "1b4e28ba-2fa1-11", the folder ends in "-1b4e28ba", then
    // "-1b4e28ba-2fa1-11", then the whole id. Only EEXIST moves on to the next suffix; any other
    // error would not be cured by a longer name.
    for (const std::size_t suffix_length : {std::size_t{8}, std::size_t{16}, id.size()}) {
        const fs::path folder = storage / (slug + "-" + id.substr(0, suffix_length));
        if (::mkdir(folder.c_str(), 0777) == 0) return folder;
        if (errno != EEXIST) return Error::from_errno(errno).wrap("无法创建项目目录");
    }
    return Error("项目目录已存在，请重试");
}

Result<Json> create_project(std::string_view requested_name) {
    TRY(ensure_data_directory());
    // A file name handed in by an import may carry bytes that are not UTF-8.
    const std::string name = lossy_utf8(requested_name);
    // The limit counts Unicode scalar values, not bytes, and applies before trimming, so
    // surrounding white space counts too.
    if (count_scalar_values(name) > kMaxProjectNameLength) return Error("项目名称过长");

    Json document = new_project_document(new_uuid_v4(), trim_white_space(name));
    const std::string id = TRY(parse_project_id(document["id"].get<std::string>()));

    const fs::path storage = TRY(current_project_storage_directory());
    std::error_code ec;
    fs::create_directories(storage, ec);
    if (ec) return Error::from_errno(ec.value());
    // The root is remembered before the project folder is made, so a failure here leaves no
    // project folder behind.
    TRY(remember_project_root(storage));

    const fs::path folder =
        TRY(create_project_folder(storage, project_slug(document["name"].get<std::string>()), id));
    TRY(write_json_atomically(project_document_path(folder), document));
    TRY(ensure_project_workspace_dirs(id));

    // Reached only when every step above succeeded, so failed attempts record no event.
    record_analytics_event(analytics_epoch(), "project_created", Json::object());
    return document;
}

}  // namespace vantrel::store
