/*
 * Lists cover templates and saves a cover as a new personal one, both after reading the project
 * document. Saving runs in one direction: check the input, fill a staging folder, copy the
 * background, write template.json, then rename the folder to its UUID. Listing walks the same
 * folder, keeps the entries whose names parse as ids, and validates each stored cover again. The
 * two share no state in memory; the naming of folders is what keeps half-written templates out of
 * a listing.
 */
#include "cover/cover_templates.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/temp_path_guard.h"
#include "base/time.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "base/write_file.h"
#include "cover/builtin_cover_templates.h"
#include "cover/cover_background.h"
#include "cover/cover_validation.h"
#include "store/data_directory.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::cover {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxTemplateName = 80;

fs::path templates_folder() { return store::resolve_data_directory() / "cover-templates"; }

// Only folders named by a UUID are templates; staging folders and anything
// else left there are not.
Result<bool> is_template_folder(const fs::directory_entry& entry) {
    // The raw bytes of the name are checked as UTF-8 before they reach the id parser.
    const std::string name = entry.path().filename().native();
    if (!is_valid_utf8(name) || !store::parse_project_id(name)) return false;
    std::error_code error;
    // The link itself is examined, not its target, so a symbolic link named by a UUID is skipped
    // even if it leads to a folder.
    const fs::file_status status = entry.symlink_status(error);
    if (error) return Error::from_errno(error.value());
    return fs::is_directory(status);
}

Result<Json> read_personal_template(const fs::path& folder) {
    Json record = TRY(read_json_file(folder / "template.json"));
    // Validation serves only as a check here: the parsed cover is dropped and the record goes back
    // as it was read.
    TRY(validate_cover(member_or_null(record, "cover")));
    return record;
}

Result<std::vector<Json>> read_personal_templates(const fs::path& folder) {
    std::vector<Json> records;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return Error::from_errno(error.value());
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) return Error::from_errno(error.value());
        if (!TRY(is_template_folder(*entries))) continue;
        records.push_back(TRY(read_personal_template(entries->path())));
    }
    // A failed increment turns the iterator into the end iterator, which stops the loop as if the
    // folder were exhausted; this check tells the two apart.
    if (error) return Error::from_errno(error.value());
    return records;
}

std::string_view extension_of(std::string_view mime_type) {
    if (mime_type == "image/jpeg") return "jpg";
    if (mime_type == "image/webp") return "webp";
    return "png";
}

// The picture goes with the template, so that it outlives the project.
Result<void> copy_background(std::string_view project_id, const Json& document, const fs::path& staging,
                             const std::string& template_id, Cover& cover, Json& record) {
    // The reference is resolved while it still names the original picture; the last step replaces
    // it with the template's own id. The caller must have made sure that a background is set.
    const ResolvedBackground picture = TRY(resolve_cover_background(project_id, document, *cover.background));
    const std::string extension(extension_of(picture.mime_type));
    TRY(write_file(staging / ("background." + extension), picture.bytes));
    record["backgroundExt"] = extension;
    record["backgroundWidth"] = picture.width;
    record["backgroundHeight"] = picture.height;
    cover.background = LibraryBackground{template_id};
    return {};
}

Result<void> publish_folder(const fs::path& staging, const fs::path& target) {
    // A plain rename could replace an empty folder already at the target; with this flag an
    // existing target makes the call fail instead.
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        return Error::from_errno(errno);
    return {};
}

}  // namespace

Result<Json> list_cover_templates(std::string_view project_id) {
    TRY(store::read_project_document(project_id));
    Json entries = builtin_cover_templates();
    const fs::path folder = templates_folder();
    std::error_code error;
    // Until something has been saved the folder may not exist, and the built-in entries alone are
    // the answer.
    if (!fs::is_directory(folder, error)) return entries;
    std::vector<Json> personal = TRY(read_personal_templates(folder));
    store::sort_by_created_at(personal);
    for (Json& record : personal) entries.push_back(std::move(record));
    return entries;
}

Result<Json> save_cover_template(std::string_view project_id, std::string_view name, const Json& value) {
    const std::string_view trimmed = trim_white_space(name);
    // Length is counted in scalar values after trimming, so 80 Chinese characters pass although
    // they take 240 bytes, and a name of white space alone counts 0 and is refused.
    const std::size_t length = count_scalar_values(trimmed);
    if (length < 1 || length > kMaxTemplateName) return Error("模板名称需为 1–80 字");
    const Json document = TRY(store::read_project_document(project_id));
    Cover cover = TRY(validate_cover(value));
    const std::string id = new_uuid_v4();

    const fs::path folder = templates_folder();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Error::from_errno(error.value());
    // The prefix keeps the name from being a bare UUID, so a concurrent listing passes over the
    // unfinished folder.
    const fs::path staging_path = folder / ("draft-" + new_uuid_v4());
    if (::mkdir(staging_path.c_str(), 0777) != 0) return Error::from_errno(errno);
    const TempPathGuard staging(staging_path);

    Json record = {{"id", id},
                   {"name", std::string(trimmed)},
                   {"kind", "mine"},
                   {"category", "我的模板"},
                   {"createdAt", now_rfc3339()},
                   {"sourceProjectId", std::string(project_id)}};
    // This has to precede the serialization below, because it changes the cover's background and
    // adds the picture's fields to the record.
    if (cover.background) TRY(copy_background(project_id, document, staging_path, id, cover, record));
    record["cover"] = serialize_cover(cover);
    TRY(write_json_atomically(staging_path / "template.json", record));
    // Publishing comes last: from here on a listing can see the folder, so the picture and the
    // record must both be in place.
    TRY(publish_folder(staging_path, folder / id));
    return record;
}

}  // namespace vantrel::cover
