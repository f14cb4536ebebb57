/*
 * Turns an image asset of a project into a reference record from the cloud service. The asset is
 * found in the project document, rendered to PNG by FFmpeg, and its hash joined with the cloud
 * address and account id to name a cache file. A cached record is read back, otherwise the PNG is
 * uploaded and the answer stored. The account request and the rendering run even on a cache hit,
 * since the key depends on both.
 */
#include "online/generation_reference.h"

#include <system_error>

#include "base/base64.h"
#include "base/files.h"
#include "base/hash.h"
#include "base/json_fields.h"
#include "media/media_tool.h"
#include "online/cloud_address.h"
#include "online/cloud_request.h"
#include "online/generation_jobs.h"
#include "store/project_document.h"

namespace vantrel::online {

namespace {

namespace fs = std::filesystem;

// 8 × 1048576 = 8388608 bytes of PNG, measured before encoding; base64 makes the largest accepted
// picture 11184812 characters in the request.
constexpr std::size_t kMaxReferenceBytes = 8u << 20;

const Json* find_asset(const Json& document, const std::string& asset_id) {
    const Json& assets = member_or_null(document, "assets");
    if (!assets.is_array()) return nullptr;
    for (const Json& asset : assets)
        if (string_member_equals(asset, "id", asset_id)) return &asset;
    return nullptr;
}

// The scale filter never enlarges: 4096 × 1024 becomes 2048 × 512, while 800 × 600 stays as it is.
// The inner quotes keep the commas of min() from splitting the filter chain, and the protocol list
// stops an input from making FFmpeg open network addresses.
std::vector<std::string> reference_render_arguments(const std::string& path) {
    return {"-v",        "error",
            "-protocol_whitelist", "file,pipe",
            "-i",        path,
            "-vf",       "scale=w='min(2048,iw)':h='min(2048,ih)':force_original_aspect_ratio=decrease",
            "-frames:v", "1",
            "-f",        "image2pipe",
            "-vcodec",   "png",
            "pipe:1"};
}

// The user id enters as JSON text, so the string "7" and the number 7 give different keys.
std::string cache_key(const std::string& base_url, const Json& user_id, std::string_view png) {
    return sha256_hex(base_url + ":" + to_compact_json(user_id) + ":" + sha256_hex(png));
}

}  // namespace

Task<Result<Json>> upload_generation_reference(Json arguments) {
    const std::string project_id(CO_TRY(require_string_field(arguments, "projectId")));
    const std::string asset_id(CO_TRY(require_string_field(arguments, "assetId")));
    auto read = co_await run_blocking([&] { return store::read_project_document(project_id); });
    const Json document = CO_TRY(std::move(read));
    const Json* found = find_asset(document, asset_id);
    if (!found) co_return Error("参考图素材不存在");
    // A copy, so the asset no longer depends on the pointer into the document.
    const Json asset = *found;
    if (!string_member_equals(asset, "kind", "image") || !member_or_null(asset, "graphic").is_null())
        co_return Error("请选择普通图片素材作为参考图");
    const std::string path(CO_TRY(require_string_field(asset, "path")));
    std::error_code error;
    // A failed status query also counts as a missing file, because its error code is not read.
    if (!fs::exists(fs::symlink_status(path, error))) co_return Error("参考图文件不存在");
    const std::string base_url = CO_TRY(resolve_cloud_base_url());
    Json account_body = Json::object();
    account_body["action"] = "account";
    auto account_answer =
        co_await send_cloud_request(std::move(account_body), base_url, kGenerationPath, CloudToken::required);
    const Json account = CO_TRY(std::move(account_answer));

    auto rendered = co_await media::run_media_tool("ffmpeg", reference_render_arguments(path));
    const std::string png = CO_TRY(std::move(rendered));
    if (png.size() > kMaxReferenceBytes) co_return Error("参考图过大，请选择其他图片");
    const std::string key = cache_key(base_url, member_or_null(account, "id"), png);
    auto located = co_await run_blocking([&] { return ensure_project_subfolder(project_id, "generation-references"); });
    const fs::path cache_file = CO_TRY(std::move(located)) / (key + ".json");

    Json reference;
    if (fs::exists(fs::symlink_status(cache_file, error))) {
        auto cached = co_await run_blocking([&] { return read_json_file(cache_file); });
        reference = CO_TRY(std::move(cached));
    } else {
        Json body = Json::object();
        body["action"] = "reference";
        body["png"] = base64_encode(png);
        auto uploaded = co_await send_cloud_request(std::move(body), base_url, kGenerationPath, CloudToken::required);
        reference = CO_TRY(std::move(uploaded));
        auto written = co_await run_blocking([&] { return write_json_atomically(cache_file, reference); });
        CO_TRY(std::move(written));
    }
    // Guarantees an object for the two assignments below, which come after the cache write and so
    // stay out of the cached file.
    if (!reference.is_object()) reference = Json::object();
    reference["assetId"] = asset_id;
    reference["name"] = member_or_null(asset, "name");
    co_return reference;
}

}  // namespace vantrel::online
