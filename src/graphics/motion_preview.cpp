/*
 * Draws one frame of an unsaved animation and returns it inline. The arguments are first reduced
 * to a checked PreviewRequest, which becomes the renderer's input once a scratch folder exists.
 * Scene pictures are added to that input, the renderer writes its picture into the folder, and the
 * bytes are read back and encoded into the answer. The steps depend on this order, and the folder
 * guard spans all of them.
 */
#include "graphics/motion_preview.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/json_fields.h"
#include "graphics/animation_catalog.h"
#include "graphics/motion_scratch_folder.h"
#include "graphics/renderer_run.h"
#include "graphics/scene_images.h"
#include "graphics/scene_limits.h"

namespace vantrel::graphics {
namespace {

constexpr std::uint64_t kMinPreviewSide = 16;
constexpr std::uint64_t kMaxPreviewSide = 1024;
constexpr double kDefaultSeconds = 1.8;
constexpr double kDefaultDuration = 7;

// Filled by read_preview_request, which returns it only when every check has passed. It owns its
// values and does not point into the arguments.
struct PreviewRequest {
    std::string template_id;
    Json params;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    double seconds = kDefaultSeconds;
    double duration = kDefaultDuration;
    std::optional<std::string> project_id;
};

// Only a JSON non-negative integer: 320.0 and -1 are refused like texts.
Result<std::uint64_t> preview_side(const Json& arguments, std::string_view key, std::string_view message) {
    const Json& value = member_or_null(arguments, key);
    TRY(ensure_condition(value.is_number_unsigned(), message));
    return value.get<std::uint64_t>();
}

// A value of another type counts as missing: the text "3" gives the fallback, where preview_side
// would fail.
double number_or(const Json& arguments, std::string_view key, double fallback) {
    const Json& value = member_or_null(arguments, key);
    return value.is_number() ? value.get<double>() : fallback;
}

Result<PreviewRequest> read_preview_request(const Json& arguments) {
    PreviewRequest request;
    request.template_id = std::string(TRY(require_string_field(arguments, "template")));
    // Only the outcome matters here; an unknown template fails before its parameters are looked
    // at.
    TRY(find_animation_template(request.template_id));

    const Json& params = member_or_null(arguments, "params");
    // Custom scenes are measured against the same byte limit as the edits in custom_scene.cpp,
    // other templates against a common one.
    const std::size_t limit = request.template_id == kCustomSceneTemplateId
                                  ? static_cast<std::size_t>(kSceneLimits.serialized_parameter_bytes)
                                  : kTemplateParameterBytes;
    TRY(ensure_condition(params.is_object() && to_compact_json(params).size() <= limit, "动画参数无效或过大"));
    request.params = params;

    request.width = TRY(preview_side(arguments, "width", "需要预览宽度"));
    request.height = TRY(preview_side(arguments, "height", "需要预览高度"));
    // Both bounds belong to the range: 16 and 1024 pass, 15 and 1025 fail.
    const auto in_range = [](std::uint64_t side) { return side >= kMinPreviewSide && side <= kMaxPreviewSide; };
    TRY(ensure_condition(in_range(request.width) && in_range(request.height), "预览尺寸需为 16–1024"));

    request.seconds = number_or(arguments, "seconds", kDefaultSeconds);
    request.duration = number_or(arguments, "duration", kDefaultDuration);
    // Written as what must hold, so a NaN fails as well.
    TRY(ensure_condition(request.duration >= 0.1 && request.duration <= 60, "预览时长无效"));
    TRY(ensure_condition(request.seconds >= 0 && request.seconds <= 60, "预览时间无效"));

    // The project is optional, and an id that is not a text counts as none.
    if (const std::string* project_id = json_string_member(arguments, "projectId")) request.project_id = *project_id;
    return request;
}

// The renderer's still request, members in the order it is documented.
Json still_render_request(const PreviewRequest& request, const std::filesystem::path& folder) {
    Json input = Json::object();
    input["mode"] = "still";
    input["templateId"] = request.template_id;
    input["params"] = request.params;
    input["width"] = request.width;
    input["height"] = request.height;
    // The frame rate is fixed and cannot be set by the arguments.
    input["fps"] = 30u;
    input["duration"] = request.duration;
    input["seconds"] = request.seconds;
    input["outputDir"] = folder.string();
    return input;
}

}  // namespace

// The arguments are taken by value, so the coroutine owns them and the caller need not keep its
// own.
Task<Result<Json>> preview_motion_graphic(Json arguments) {
    const PreviewRequest request = CO_TRY(read_preview_request(arguments));
    // Tasks and lambdas are named outside co_await expressions: GCC 12
    // destroys such temporaries twice.
    auto create = [] { return create_motion_scratch_folder(); };
    auto created = co_await run_blocking(std::move(create));
    // From here on every early return also gives up the folder.
    const TempPathGuard folder = CO_TRY(std::move(created));

    Json input = still_render_request(request, folder.path());
    // The pictures have to be in the input before it goes to the renderer, so this task is awaited
    // first.
    auto pictures = add_scene_pictures(input, request.project_id, request.params);
    auto added = co_await std::move(pictures);
    CO_TRY(std::move(added));
    auto render = run_renderer_tool(folder.path() / "input.json", input);
    auto rendered = co_await std::move(render);
    // The renderer's output text is not used; the frame is read from the file it leaves in
    // outputDir.
    CO_TRY(std::move(rendered));

    const std::filesystem::path thumbnail = folder.path() / "thumbnail.png";
    auto read_thumbnail = [&] { return read_file_bytes(thumbnail); };
    auto read = co_await run_blocking(std::move(read_thumbnail));
    // The picture is now in memory, so the answer does not depend on the folder.
    const std::string png = CO_TRY(std::move(read));
    Json answer = Json::object();
    answer["url"] = png_data_url(png);
    // Reports the default too: without a seconds argument the answer says 1.8.
    answer["seconds"] = request.seconds;
    co_return answer;
}

}  // namespace vantrel::graphics
