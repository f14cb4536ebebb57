/*
 * Turns the pictures that a scene refers to into data URLs inside the renderer's request. The main
 * picture is filled in first; then the element tree is walked for distinct ids, and each id is
 * converted in turn through ffmpeg. Every conversion reads the project document again, so its
 * checks and its path come from the document as it stands then, not from the copy the collector
 * holds.
 */
#include "graphics/scene_images.h"

#include <algorithm>
#include <cstddef>

#include "base/base64.h"
#include "base/json_fields.h"
#include "graphics/scene_limits.h"
#include "media/media_tool.h"
#include "store/asset_record.h"
#include "store/project_document.h"

namespace vantrel::graphics {
namespace {

// One embedded picture may take this much PNG; exactly this much is fine.
constexpr std::size_t kImageBytesLimit = 16u * 1024u * 1024u;

// Reads the project afresh on the blocking pool: the document on disk is the
// only copy, and another process may have changed it since the last read.
// Not a coroutine itself, and its tasks are awaited by name: GCC 12 destroys
// temporaries inside a co_await expression twice.
Task<Result<Json>> read_project(std::string project_id) {
    // The lambda owns the id, because this function returns its task, and its parameter ends,
    // before the job need have run.
    return run_blocking([id = std::move(project_id)] { return store::read_project_document(id); });
}

// The path of a project picture that the renderer may show.
Result<std::string> checked_picture_path(const Json& asset) {
    // An image asset passes when `graphic` is absent or is not an object, so a null `graphic`
    // still means an ordinary picture.
    if (!string_member_equals(asset, "kind", "image")) return Error("资料卡只能引用已导入项目的图片");
    const Json* graphic = json_member(asset, "graphic");
    if (graphic && graphic->is_object()) return Error("图片元素需要原始图片素材，不能引用 MG 动画自身");
    return std::string(TRY(require_string_field(asset, "path")));
}

}  // namespace

std::string png_data_url(std::string_view png) { return "data:image/png;base64," + base64_encode(png); }

// The recursion fills one shared list, so order and duplicates are judged across all groups. After
// a failure `ids` keeps what was found up to that point.
Result<void> collect_scene_image_ids(const Json& elements, std::vector<std::string>& ids, std::uint64_t depth) {
    // The scene's own elements are depth 1. A group found at depth 8 therefore calls this with 9
    // and fails, even when it has no children.
    if (depth > kSceneLimits.group_depth) return Error("元素分组最多八层");
    if (!elements.is_array()) return {};
    for (const Json& element : elements) {
        if (!element.is_object()) continue;
        if (string_member_equals(element, "type", "image")) {
            const std::string_view id = TRY(require_string_field(element, "assetId"));
            // A picture used three times takes one entry, so the count checked later is of
            // different pictures, not of image elements.
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.emplace_back(id);
        } else if (string_member_equals(element, "type", "group")) {
            TRY(collect_scene_image_ids(member_or_null(element, "children"), ids, depth + 1));
        }
    }
    return {};
}

Task<Result<Json>> collect_scene_image_sources(std::optional<std::string> project_id, const Json& params) {
    std::vector<std::string> ids;
    CO_TRY(collect_scene_image_ids(member_or_null(member_or_null(params, "scene"), "elements"), ids, 1));
    const std::string* second = json_string_member(params, "secondImageAssetId");
    // The second picture shares the scene's allowance: eight pictures in the scene plus a
    // different one here make nine, which fails below.
    if (second && !second->empty() && std::find(ids.begin(), ids.end(), *second) == ids.end())
        ids.push_back(*second);
    // Checked before the project is read or any picture converted, so a scene over the limit costs
    // only the walk.
    if (ids.size() > kSceneLimits.images) co_return Error("场景最多引用八张不同图片");

    Json sources = Json::object();
    if (ids.empty()) co_return sources;
    if (!project_id) co_return Error("图片场景预览需要 projectId");
    auto reading = read_project(*project_id);
    auto read = co_await std::move(reading);
    // Stays alive through the whole loop, since each `asset` points into it across the awaits.
    const Json document = CO_TRY(std::move(read));
    for (const std::string& id : ids) {
        const Json* asset = CO_TRY(store::find_project_asset(document, id));
        // Named so that it outlives the await: the conversion takes its arguments by reference and
        // looks the id up in them.
        const Json arguments = {{"imageAssetId", id}};
        auto conversion = image_asset_data_url(*project_id, arguments);
        auto converted = co_await std::move(conversion);
        std::optional<std::string> url = CO_TRY(std::move(converted));
        Json source = Json::object();
        source["url"] = std::move(*url);
        // The size comes from the asset record, not from the scaled PNG: a 4000 × 3000 picture
        // travels as 1200 × 900 but is still listed as 4000 and 3000.
        source["width"] = member_or_null(*asset, "width");
        source["height"] = member_or_null(*asset, "height");
        sources[id] = std::move(source);
    }
    co_return sources;
}

Task<Result<std::optional<std::string>>> image_asset_data_url(std::string project_id, const Json& arguments) {
    const std::string* id = json_string_member(arguments, "imageAssetId");
    if (!id || id->empty()) co_return std::optional<std::string>();
    auto reading = read_project(project_id);
    auto read = co_await std::move(reading);
    const Json document = CO_TRY(std::move(read));
    const Json* asset = CO_TRY(store::find_project_asset(document, *id));
    std::string path = CO_TRY(checked_picture_path(*asset));

    // Fit within 1200 × 1200 with the aspect kept: the longer side becomes
    // 1200, so small pictures are enlarged. PNG on standard output, no file.
    std::vector<std::string> args{"-v",      "error", "-i", std::move(path), "-vf",
                                  "scale=1200:1200:force_original_aspect_ratio=decrease",
                                  "-frames:v", "1",  "-f", "image2pipe",  "-c:v",
                                  "png",     "-"};
    auto conversion = media::run_media_tool("ffmpeg", std::move(args));
    auto ran = co_await std::move(conversion);
    const std::string png = CO_TRY(std::move(ran));
    // The limit applies to the PNG bytes before encoding. Base64 makes 4 characters of every 3
    // bytes, so the largest accepted picture gives 22369624 characters after the prefix.
    if (png.size() > kImageBytesLimit) co_return Error("资料图片过大");
    co_return std::optional<std::string>(png_data_url(png));
}

Task<Result<void>> add_scene_pictures(Json& request, std::optional<std::string> project_id, const Json& params) {
    // Without a project `imageUrl` is not touched at all, which differs from the null written when
    // a project is given but no picture is named.
    if (project_id) {
        auto conversion = image_asset_data_url(*project_id, params);
        auto main_picture = co_await std::move(conversion);
        const std::optional<std::string> url = CO_TRY(std::move(main_picture));
        request["imageUrl"] = url ? Json(*url) : Json(nullptr);
    }
    // The id may be moved only here, after its last use above. A picture that is both the main one
    // and part of the scene is converted once for each.
    auto collection = collect_scene_image_sources(std::move(project_id), params);
    auto sources = co_await std::move(collection);
    // When the collection fails, `request` already carries `imageUrl`, so after an error it may be
    // half filled.
    request["imageSources"] = CO_TRY(std::move(sources));
    co_return ok();
}

}  // namespace vantrel::graphics
