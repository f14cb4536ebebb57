/*
 * Runs generation requests against the cloud service while keeping a job record on disk for each
 * request key. A submission writes its record, sends "create", stores the returned task id and
 * then hands the task to import_generation_outputs. Polling one job or listing them all matches
 * service tasks against those records before importing, so tasks the project has no record of are
 * left out. Listing also repairs records that never received a task id, by looking them up under
 * their request key.
 */
#include "online/generation_tools.h"

#include <algorithm>
#include <system_error>

#include "base/analytics.h"
#include "base/files.h"
#include "base/json_fields.h"
#include "online/cloud_address.h"
#include "online/cloud_request.h"
#include "online/generation_jobs.h"
#include "online/generation_outputs.h"
#include "store/project_document.h"

namespace vantrel::online {

namespace {

namespace fs = std::filesystem;

Json action_body(const char* action) { return Json{{"action", action}}; }

// An input without a media type counts as "image", so it passes for the image tool and is refused
// when media_type is anything else.
Result<void> check_input_media_type(const std::string& media_type, const Json& input) {
    const std::string* given = json_string_member(input, "mediaType");
    if ((given ? *given : std::string("image")) != media_type) return Error("生成类型不匹配");
    return {};
}

// The document is read for its failure alone and then dropped; this stops a call for an unreadable
// project before any cloud request is sent.
Task<Result<void>> require_project(const std::string& project_id) {
    auto read = co_await run_blocking([&] { return store::read_project_document(project_id); });
    CO_TRY(std::move(read));
    co_return Result<void>();
}

Task<Result<Json>> read_account(const std::string& base_url) {
    co_return co_await send_cloud_request(action_body("account"), base_url, kGenerationPath, CloudToken::required);
}

// A record made by this base address and user.
bool is_ours(const Json& record, const std::string& base_url, const Json& user_id) {
    return string_member_equals(record, "url", base_url) &&
           json_values_equal(member_or_null(record, "userId"), user_id);
}

// True while the answer to "create" has not been recorded, whether the key is absent or null.
bool lacks_task_id(const Json& record) { return member_or_null(record, "taskId").is_null(); }

// The url and userId saved here are what is_ours later compares, so they must come from the same
// address and account that "create" is sent with. No taskId is set yet, which marks the record as
// unconfirmed.
Json new_job_record(const std::string& base_url, const Json& account, const std::string& request_key,
                    const Json& arguments, const std::string& project_id) {
    Json record = Json::object();
    record["analyticsEpoch"] = analytics_epoch();
    record["url"] = base_url;
    record["userId"] = member_or_null(account, "id");
    record["requestKey"] = request_key;
    record["input"] = member_or_null(arguments, "input");
    record["priceVersion"] = member_or_null(arguments, "priceVersion");
    record["quotedCostUnits"] = member_or_null(arguments, "quotedCostUnits");
    record["source"] = resolve_request_origin(project_id, member_or_null(arguments, "source"));
    return record;
}

void record_image_submission(const Json& input) {
    Json params = Json::object();
    params["feature"] = "image_generation";
    params["status"] = "started";
    // Just these two model names are passed on to analytics; for any other the event goes out
    // without a model.
    if (const Json& model = member_or_null(input, "modelId"); model == "flux-dev" || model == "flux-schnell")
        params["model"] = model;
    record_analytics_event(analytics_epoch(), "feature_used", std::move(params));
}

// Writes the first record of a request key, or checks that a repeated one
// is the same order (a transport retry).
Result<Json> admit_submission(Json record, const fs::path& path, const std::string& media_type) {
    std::error_code error;
    // The submission is counted after the write succeeds and on this branch alone, so repeating a
    // request key does not count it again.
    if (!fs::exists(fs::symlink_status(path, error))) {
        TRY(write_json_atomically(path, record));
        if (media_type == "image") record_image_submission(record["input"]);
        return record;
    }
    const Json existing = TRY(read_json_file(path));
    // The price fields and source are not compared: a repeat with the same input but a new
    // quotedCostUnits is admitted, while a changed prompt, address or user is refused. The file
    // itself is left untouched in both cases.
    for (const char* key : {"input", "url", "userId"})
        if (!json_values_equal(member_or_null(existing, key), member_or_null(record, key)))
            return Error("这个生成请求已经使用，请刷新后创建新请求");
    // The new record takes over the analytics state of the first submission, so a retry neither
    // moves to another epoch nor loses the mark that it was reported.
    record["analyticsEpoch"] = member_or_null(existing, "analyticsEpoch");
    if (is_true_member(existing, "analyticsReported")) record["analyticsReported"] = true;
    return record;
}

// Rereads the file so that fields written since admission survive; the record passed in is used
// when the file is gone. An unreadable file ends in an error instead of being overwritten.
Result<void> store_task_id(const fs::path& path, Json record, const Json& task) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error))) record = TRY(read_json_file(path));
    record["taskId"] = member_or_null(task, "id");
    return write_json_atomically(path, record);
}

}  // namespace

Task<Result<Json>> list_generation_models(Json arguments) {
    const std::string* given = json_string_member(arguments, "mediaType");
    Json body = action_body("models");
    body["mediaType"] = given ? *given : std::string("image");
    const std::string base_url = CO_TRY(resolve_cloud_base_url());
    co_return co_await send_cloud_request(std::move(body), base_url, kGenerationPath, CloudToken::none);
}

Task<Result<Json>> quote_generation(std::string media_type, Json arguments) {
    // A reference into arguments, which the coroutine holds by value, so it stays valid across the
    // awaits below.
    const Json& input = member_or_null(arguments, "input");
    CO_TRY(check_input_media_type(media_type, input));
    Json body = action_body("quote");
    body["input"] = input;
    const std::string base_url = CO_TRY(resolve_cloud_base_url());
    co_return co_await send_cloud_request(std::move(body), base_url, kGenerationPath, CloudToken::none);
}

// The checks run from local to remote: media type, project, request key and job file come before
// the account request, and a failure in any of them leaves no record behind. From admit_submission
// on, the record exists and later failures do not remove it.
Task<Result<Json>> generate_media(std::string media_type, Json arguments) {
    const Json& input = member_or_null(arguments, "input");
    CO_TRY(check_input_media_type(media_type, input));
    const std::string project_id(CO_TRY(require_string_field(arguments, "projectId")));
    auto project = co_await require_project(project_id);
    CO_TRY(std::move(project));
    const std::string request_key(CO_TRY(require_string_field(arguments, "requestKey")));
    auto located = co_await run_blocking([&] { return locate_generation_job_file(project_id, request_key); });
    const fs::path path = CO_TRY(std::move(located));
    const std::string base_url = CO_TRY(resolve_cloud_base_url());
    auto account_answer = co_await read_account(base_url);
    const Json account = CO_TRY(std::move(account_answer));

    Json fresh = new_job_record(base_url, account, request_key, arguments, project_id);
    // Must finish before "create" is sent. If the connection drops after the service accepted the
    // order, the file still holds the request key needed to find the task.
    auto admitted = co_await run_blocking([&] { return admit_submission(std::move(fresh), path, media_type); });
    const Json record = CO_TRY(std::move(admitted));

    Json body = action_body("create");
    body["input"] = input;
    // The same key goes out on every retry, which lets the service recognise a repeated order.
    body["requestKey"] = request_key;
    body["priceVersion"] = member_or_null(arguments, "priceVersion");
    body["quotedCostUnits"] = member_or_null(arguments, "quotedCostUnits");
    auto created = co_await send_cloud_request(std::move(body), base_url, kGenerationPath, CloudToken::required);
    Json task = CO_TRY(std::move(created));
    // The id is stored before the import, so when a download fails the job can still be reached
    // through get_generation_job.
    auto stored = co_await run_blocking([&] { return store_task_id(path, record, task); });
    CO_TRY(std::move(stored));
    co_return co_await import_generation_outputs(std::move(task), project_id);
}

Task<Result<Json>> get_generation_job(Json arguments) {
    const std::string project_id(CO_TRY(require_string_field(arguments, "projectId")));
    const std::string job_id(CO_TRY(require_string_field(arguments, "jobId")));
    const std::string base_url = CO_TRY(resolve_cloud_base_url());
    auto listed = co_await run_blocking([&] { return list_generation_job_records(project_id); });
    const std::vector<Json> records = CO_TRY(std::move(listed));
    // The address is part of the match, as a task id means something just within the service that
    // issued it. Without a matching record nothing is sent.
    const bool ours = std::any_of(records.begin(), records.end(), [&](const Json& record) {
        return string_member_equals(record, "url", base_url) && string_member_equals(record, "taskId", job_id);
    });
    if (!ours) co_return Error("此任务不属于当前项目");
    Json body = action_body("get");
    body["id"] = job_id;
    auto answered = co_await send_cloud_request(std::move(body), base_url, kGenerationPath, CloudToken::required);
    Json task = CO_TRY(std::move(answered));
    co_return co_await import_generation_outputs(std::move(task), project_id);
}

// Works in two passes over the records. The first fills in missing task ids, the second filters
// the service's list by them, so a job recovered in the first pass already appears in this answer.
Task<Result<Json>> list_generation_jobs(Json arguments) {
    const std::string project_id(CO_TRY(require_string_field(arguments, "projectId")));
    auto project = co_await require_project(project_id);
    CO_TRY(std::move(project));
    const std::string base_url = CO_TRY(resolve_cloud_base_url());
    auto account_answer = co_await read_account(base_url);
    const Json account = CO_TRY(std::move(account_answer));
    const Json& user_id = member_or_null(account, "id");

    auto listed = co_await run_blocking([&] { return list_generation_job_records(project_id); });
    std::vector<Json> first_listing = CO_TRY(std::move(listed));
    for (Json& record : first_listing) {
        // Records of another address or user are skipped, since the current login cannot ask for
        // them; those with a task id need no lookup.
        if (!is_ours(record, base_url, user_id) || !lacks_task_id(record)) continue;
        Json body = action_body("lookup");
        body["requestKey"] = member_or_null(record, "requestKey");
        auto found = co_await send_cloud_request(std::move(body), base_url, kGenerationPath, CloudToken::required);
        // A failed lookup leaves the record unchanged, so the next listing tries it again and the
        // remaining records are still handled.
        if (!found.ok()) continue;
        record["taskId"] = member_or_null(*found, "id");
        // The file is located from the record's own request key, the same way generate_media
        // located it when the record was first written.
        auto written = co_await run_blocking([&]() -> Result<void> {
            const std::string key(TRY(require_string_field(record, "requestKey")));
            return write_json_atomically(TRY(locate_generation_job_file(project_id, key)), record);
        });
        CO_TRY(std::move(written));
    }

    // Listed again because the lookups take time: a job submitted meanwhile has its record on disk
    // but not in the first listing.
    auto relisted = co_await run_blocking([&] { return list_generation_job_records(project_id); });
    const std::vector<Json> records = CO_TRY(std::move(relisted));
    auto answered = co_await send_cloud_request(action_body("list"), base_url, kGenerationPath, CloudToken::required);
    const Json tasks = CO_TRY(std::move(answered));
    // Checked before the loop, so a malformed answer is reported as an error and not as an empty
    // list.
    if (!tasks.is_array()) co_return Error("任务列表无效");
    Json results = Json::array();
    for (const Json& task : tasks) {
        const bool ours = std::any_of(records.begin(), records.end(), [&](const Json& record) {
            return is_ours(record, base_url, user_id) &&
                   json_values_equal(member_or_null(record, "taskId"), member_or_null(task, "id"));
        });
        if (!ours) continue;
        // Imports run one after another, each finished before the next starts. The first failure
        // ends the whole call, and results gathered so far are not returned.
        auto imported = co_await import_generation_outputs(task, project_id);
        results.push_back(CO_TRY(std::move(imported)));
    }
    co_return results;
}

}  // namespace vantrel::online
