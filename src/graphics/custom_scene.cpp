/*
 * Turns requests about custom scenes into the form that save_motion_graphic takes for all
 * animations. Creation wraps the scene as parameters of the custom-scene template and saves it. An
 * edit first reads the stored scene, lets the renderer apply the operations in a scratch folder,
 * and then saves the resulting scene as a parameter patch. Blocking file work goes through
 * run_blocking, and the first failing step ends the task with its error.
 */
#include "graphics/custom_scene.h"

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/json_fields.h"
#include "graphics/animation_catalog.h"
#include "graphics/animation_save.h"
#include "graphics/graphic_reading.h"
#include "graphics/motion_scratch_folder.h"
#include "graphics/renderer_run.h"
#include "graphics/scene_limits.h"

namespace vantrel::graphics {
namespace {

namespace fs = std::filesystem;

// Steps before the scratch folder: the stored scene and the edit request.
Result<Json> scene_edit_request(const Json& arguments) {
    const std::string project_id(TRY(require_string_field(arguments, "projectId")));
    const std::string asset_id(TRY(require_string_field(arguments, "assetId")));
    const Json animation = TRY(get_graphic(project_id, asset_id));
    // The caller quotes the revision it read; if the project has changed since, the edit stops
    // here, before a renderer is started on a scene the caller has not seen.
    TRY(ensure_condition(json_values_equal(member_or_null(animation, "revision"),
                                           member_or_null(arguments, "expectedRevision")),
                         "项目已被其他操作更新，请刷新后重试"));
    const Json& graphic = member_or_null(animation, "graphic");
    TRY(ensure_condition(string_member_equals(graphic, "templateId", kCustomSceneTemplateId), "此素材不是自定义场景"));
    const Json& edit = member_or_null(arguments, "edit");
    // The size is that of the compact text, so the spacing of the incoming JSON does not count.
    TRY(ensure_condition(edit.is_object() && to_compact_json(edit).size() <= kSceneLimits.serialized_parameter_bytes,
                         "场景修改无效或过大"));
    // The stored duration is required even when the arguments bring their own.
    const Json& stored_duration = member_or_null(graphic, "duration");
    TRY(ensure_condition(stored_duration.is_number(), "缺少动画时长"));
    const Json& duration = member_or_null(arguments, "duration");

    Json request = Json::object();
    request["mode"] = "edit-scene";
    request["scene"] = member_or_null(member_or_null(graphic, "params"), "scene");
    request["edit"] = edit;
    // A numeric argument wins over the stored value: stored 7 with argument 5 sends 5, while a
    // missing argument or the text "5" sends 7.
    request["duration"] = finite_or_null((duration.is_number() ? duration : stored_duration).get<double>());
    return request;
}

// The renderer's edited scene, made in a scratch folder that goes afterwards.
Task<Result<Json>> edited_scene(const Json& request) {
    auto create = [] { return create_motion_scratch_folder(); };
    auto created = co_await run_blocking(std::move(create));
    // The guard stays in the coroutine frame until the return, so the folder outlasts the renderer
    // run and is also released when the run fails.
    const TempPathGuard folder = CO_TRY(std::move(created));
    auto running = run_renderer_tool(folder.path() / "edit.json", request);
    auto ran = co_await std::move(running);
    const std::string output = CO_TRY(std::move(ran));
    co_return parse_json(output);
}

}  // namespace

Json custom_scene_arguments(const Json& arguments) {
    Json copy = arguments;
    const Json& scene = member_or_null(arguments, "scene");
    Json params = Json::object();
    params["text"] = member_or_null(scene, "name");
    params["scene"] = scene;
    // Replaces any template or params the caller sent along; the other arguments stay as they are.
    copy["template"] = std::string(kCustomSceneTemplateId);
    copy["params"] = std::move(params);
    return copy;
}

Task<Result<Json>> create_animation_scene(const Json& arguments) {
    if (!member_or_null(arguments, "assetId").is_null())
        co_return Error("创建场景不接受 assetId，请使用 patch_animation_scene");
    Json copy = custom_scene_arguments(arguments);
    // Derived from "at" and written over any "insert" of the caller: at 3 gives true, a missing at
    // or the text "3" gives false.
    copy["insert"] = member_or_null(arguments, "at").is_number();
    auto saving = save_motion_graphic(std::move(copy), false);
    co_return co_await std::move(saving);
}

Task<Result<Json>> patch_animation_scene(const Json& arguments) {
    // The arguments are used by reference across the suspensions, so the caller must keep them
    // alive until the task has ended.
    auto preparing = [&] { return scene_edit_request(arguments); };
    auto prepared = co_await run_blocking(std::move(preparing));
    const Json request = CO_TRY(std::move(prepared));
    auto editing = edited_scene(request);
    auto edited = co_await std::move(editing);
    Json scene = CO_TRY(std::move(edited));

    // The copy still carries assetId and expectedRevision, so the save receives the same revision
    // that was checked above.
    Json copy = arguments;
    Json patch = Json::object();
    patch["scene"] = std::move(scene);
    // The name is taken from the request and not from the edited scene. An edit with scenePatch
    // {name: "Intro"} also patches text to "Intro"; without a textual name the patch leaves text
    // out.
    const Json& name = member_or_null(member_or_null(member_or_null(arguments, "edit"), "scenePatch"), "name");
    if (name.is_string()) patch["text"] = name;
    copy["patch"] = std::move(patch);
    auto saving = save_motion_graphic(std::move(copy), true);
    co_return co_await std::move(saving);
}

}  // namespace vantrel::graphics
