/*
 * Brings the outputs of a finished generation into the project and fills in the task with the
 * result. The task first gets its source from the matching job record, and an ended image task is
 * reported to analytics unless its record is already marked. A successful task then has each
 * output downloaded into its own folder under the project, and the files are imported as assets
 * together. Files already there and assets already imported are skipped, so a repeated call picks
 * up where an earlier one stopped.
 */
#include "online/generation_outputs.h"

#include <algorithm>
#include <system_error>

#include "base/analytics.h"
#include "base/files.h"
#include "base/json_fields.h"
#include "base/non_negative_integer.h"
#include "base/time.h"
#include "base/uuid.h"
#include "media/media_import.h"
#include "online/cloud_address.h"
#include "online/cloud_credentials.h"
#include "online/cloud_http.h"
#include "online/generation_jobs.h"
#include "store/project_document.h"

namespace vantrel::online {

namespace {

namespace fs = std::filesystem;

// Limits in bytes: 20 << 20 is 20,971,520 and 48 << 20 is 50,331,648.
constexpr std::size_t kImageOrSoundLimit = 20u << 20;
constexpr std::size_t kVideoLimit = 48u << 20;
constexpr int kImportAttempts = 3;

bool names_reported_model(const Json& model) {
    return model.is_string() && (model == "flux-dev" || model == "flux-schnell");
}

std::string media_type_of(const Json& task) {
    const std::string* type = json_string_member(task, "mediaType");
    return type ? *type : "image";
}

std::string extension_of(const Json& entry) {
    const std::string* extension = json_string_member(entry, "extension");
    return extension ? *extension : "png";
}

// "gen-" and 40 hex digits. The id becomes a folder name and part of a query unescaped, so no
// separator or dot may pass.
bool is_task_id(std::string_view id) {
    if (id.size() != 44 || !id.starts_with("gen-")) return false;
    return std::all_of(id.begin() + 4, id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// PNG has a fixed eight-byte head. An MP3 starts with an ID3 tag or a frame whose first eleven
// bits are set, hence 0xFF and then at least 0xE0. Whatever is left is mp4, with its box type in
// bytes 4 to 7.
bool has_signature(std::string_view extension, std::string_view body) {
    if (extension == "png") return body.starts_with("\x89PNG\r\n\x1a\n");
    if (extension == "mp3")
        return body.starts_with("ID3") || (body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0xFF &&
                                           static_cast<unsigned char>(body[1]) >= 0xE0);
    return body.size() >= 8 && body.substr(4, 4) == "ftyp";
}

Json completion_parameters(const Json& task) {
    Json params = Json::object();
    params["feature"] = "image_generation";
    params["status"] = string_member_equals(task, "status", "success") ? "success" : "failed";
    if (const Json& model = member_or_null(task, "modelId"); names_reported_model(model)) params["model"] = model;
    // The time runs to this report, not to the end of the generation: created at 5,000 ms and
    // reported at 65,000 ms goes in as 60,000. Without a readable date the field is missing.
    if (const std::string* created = json_string_member(task, "createdAt"))
        if (const auto created_ms = parse_rfc3339_millis(*created))
            params["duration_ms"] = reported_duration_ms(unix_time_millis() - *created_ms);
    return params;
}

bool names_task(const Json& record, const Json& task) {
    return json_values_equal(member_or_null(record, "taskId"), member_or_null(task, "id"));
}

// Marks each unreported record of the task, then records its event in the
// record's epoch: a stop in between loses the event rather than doubling it.
void report_completion(const Json& task, const std::string& project_id) {
    auto records = list_generation_job_records(project_id);
    if (!records.ok()) return;
    for (Json& record : *records) {
        if (!names_task(record, task) || is_true_member(record, "analyticsReported")) continue;
        Json params = completion_parameters(task);
        record["analyticsReported"] = true;
        const std::string* key = json_string_member(record, "requestKey");
        auto path = locate_generation_job_file(project_id, key ? *key : std::string());
        // A record whose key is no UUID, or that cannot be written, sends no event, as its mark
        // would not last.
        if (!path.ok() || !write_json_atomically(*path, record).ok()) continue;
        if (const auto epoch = non_negative_integer(member_or_null(record, "analyticsEpoch")))
            record_analytics_event(*epoch, "feature_used", std::move(params));
    }
}

// Downloads output `index` into `target` unless something is there already.
Task<Result<void>> download_output(const std::string& base_url, const std::string& task_id, std::size_t index,
                                   const std::string& extension, const fs::path& target) {
    std::error_code error;
    // symlink_status does not follow links, so even a dangling link counts as present and is not
    // written over.
    if (fs::exists(fs::symlink_status(target, error))) co_return Result<void>();
    CloudHttpRequest request = start_cloud_request(build_cloud_http_client(), "GET",
                                                   base_url + "/api/generation?id=" + task_id +
                                                       "&index=" + std::to_string(index));
    set_request_bearer_token(request, CO_TRY(require_cloud_token(base_url)));
    auto sent = co_await send_cloud_http_request(std::move(request));
    net::HttpResponse response = CO_TRY(std::move(sent));
    if (response.status() < 200 || response.status() > 299) co_return Error("生成图片尚未可下载");
    const std::size_t limit = extension == "mp4" ? kVideoLimit : kImageOrSoundLimit;
    std::string body;
    for (;;) {
        auto chunk = co_await net::read_response_chunk(response);
        const std::optional<std::string> piece = CO_TRY(std::move(chunk));
        if (!piece) break;
        // Checked before appending, so the body held never passes the limit; one of exactly the
        // limit is accepted.
        if (body.size() + piece->size() > limit) co_return Error("生成图片过大");
        body += *piece;
    }
    if (!has_signature(extension, body)) co_return Error("生成图片格式无效");
    // The random part keeps two downloads of the same output from sharing a temporary file.
    const fs::path temp = target.parent_path() / (std::to_string(index) + "." + new_uuid_v4() + ".tmp");
    auto written = co_await run_blocking([&] { return write_bytes_atomically(target, body, temp, 0644); });
    co_return written;
}

// True for an empty list, so a task with no outputs imports nothing.
bool all_imported(const Json& document, const std::vector<std::string>& paths) {
    const Json& assets = member_or_null(document, "assets");
    return std::all_of(paths.begin(), paths.end(), [&](const std::string& path) {
        return assets.is_array() && std::any_of(assets.begin(), assets.end(), [&](const Json& asset) {
                   return string_member_equals(asset, "path", path);
               });
    });
}

Task<Result<Json>> import_outputs(const std::string& project_id, const std::vector<std::string>& paths) {
    auto read = co_await run_blocking([&] { return store::read_project_document(project_id); });
    Json document = CO_TRY(std::move(read));
    if (all_imported(document, paths)) co_return document;
    std::vector<fs::path> files(paths.begin(), paths.end());
    for (int attempt = 1;; ++attempt) {
        // The revision is read anew for each attempt, since a change to the project in between
        // makes the old one stale.
        auto again = co_await run_blocking([&] { return store::read_project_document(project_id); });
        document = CO_TRY(std::move(again));
        const auto revision = non_negative_integer(member_or_null(document, "revision"));
        if (!revision) co_return Error("项目版本无效");
        auto imported = co_await media::import_asset_files(project_id, *revision, files, false);
        if (imported.ok()) co_return std::move(imported).value();
        // Only a message that contains "版本" is taken for a revision conflict and tried again, so
        // its wording matters here. Attempts 1 and 2 may repeat; the third returns its failure.
        if (attempt >= kImportAttempts || imported.error().message().find("版本") == std::string::npos)
            co_return std::move(imported).error();
    }
}

}  // namespace

Task<Result<Json>> import_generation_outputs(Json task, std::string project_id) {
    task["projectId"] = project_id;
    auto listed = co_await run_blocking([&] { return list_generation_job_records(project_id); });
    const std::vector<Json> records = CO_TRY(std::move(listed));
    // The first matching record gives the source; with none, the task keeps what it came with.
    for (const Json& record : records)
        if (names_task(record, task)) {
            task["source"] = member_or_null(record, "source");
            break;
        }
    const Json& status = member_or_null(task, "status");
    // Comes before the download, so a failed task is reported too and a failing download does not
    // hold the report back.
    if (media_type_of(task) == "image" && (status == "failed" || status == "success"))
        co_await run_blocking([&] { report_completion(task, project_id); });
    if (!string_member_equals(task, "status", "success")) co_return task;

    const std::string task_id(CO_TRY(require_string_field(task, "id")));
    if (!is_task_id(task_id)) co_return Error("生成任务 ID 无效");
    auto prepared =
        co_await run_blocking([&] { return ensure_project_subfolder(project_id, fs::path("generated") / task_id); });
    const fs::path folder = CO_TRY(std::move(prepared));
    const std::string base_url = CO_TRY(resolve_cloud_base_url());
    const Json* entries = json_member(task, "outputs");
    // "images" is read only when "outputs" is missing; an "outputs" that is not an array fails.
    if (!entries) entries = json_member(task, "images");
    if (!entries || !entries->is_array()) co_return Error("图片列表无效");

    std::vector<std::string> paths;
    for (std::size_t index = 0; index < entries->size(); ++index) {
        const std::string extension = extension_of((*entries)[index]);
        if (extension != "png" && extension != "mp4" && extension != "mp3") co_return Error("生成素材格式无效");
        // Named by position, so a repeated call finds the same file: output 0 as png is "0.png".
        const fs::path target = folder / (std::to_string(index) + "." + extension);
        auto downloaded = co_await download_output(base_url, task_id, index, extension, target);
        CO_TRY(std::move(downloaded));
        std::error_code error;
        // Assets are matched by path text below, so links and relative parts are resolved first.
        const fs::path canonical = fs::canonical(target, error);
        if (error) co_return Error(error.message());
        paths.push_back(canonical.string());
    }

    auto imported = co_await import_outputs(project_id, paths);
    Json document = CO_TRY(std::move(imported));
    Json asset_ids = Json::array();
    // Ids follow the order of the document's assets, not of the outputs. They are collected before
    // the document is moved into the task.
    if (const Json& assets = member_or_null(document, "assets"); assets.is_array())
        for (const Json& asset : assets) {
            const std::string* path = json_string_member(asset, "path");
            if (path && std::find(paths.begin(), paths.end(), *path) != paths.end())
                asset_ids.push_back(member_or_null(asset, "id"));
        }
    task["assetIds"] = std::move(asset_ids);
    task["project"] = std::move(document);
    co_return task;
}

}  // namespace vantrel::online
