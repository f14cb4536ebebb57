/*
 * Turns the tool arguments into a stored animation in stages that hand their results on. plan_save
 * settles everything into a SavePlan; then a guarded frame folder is made, a job is opened, the
 * animation is rendered into the folder, and the asset is stored against the revision the plan was
 * checked with. save_motion_graphic owns the plan, the folder guard and the job, and lends them by
 * reference to the later steps. A failure before the store commits drops the folder, and a job
 * once opened is finished with the outcome, good or bad.
 */
#include "graphics/animation_save.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/frontend_events.h"
#include "base/json_fields.h"
#include "base/temp_path_guard.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "graphics/animation_catalog.h"
#include "graphics/animation_render.h"
#include "graphics/graphic_cache_render.h"
#include "graphics/graphic_revision.h"
#include "graphics/merge_patch.h"
#include "graphics/scene_limits.h"
#include "media/local_jobs.h"
#include "store/asset_record.h"
#include "store/generated_assets.h"
#include "store/project_document.h"
#include "store/project_workspace_dirs.h"

namespace vantrel::graphics {
namespace {

namespace fs = std::filesystem;

// Everything the save settled before it writes anything.
struct SavePlan {
    std::string project_id;
    std::uint64_t expected_revision = 0;
    Json document;
    std::optional<Json> old_asset;  // when editing
    std::string template_id;
    Json params;  // merged
    double duration = 0;
    bool insert = false;
    // Stays 0 unless a clip is inserted, so the range check on it passes for edits and for assets
    // saved without a clip.
    double at = 0;
    bool deferred = false;
    std::string asset_id;
};

// Accepts an unsigned integer only: a missing value, a negative number, a fraction or a numeric
// string is refused.
Result<std::uint64_t> expected_revision_of(const Json& arguments) {
    const Json& value = member_or_null(arguments, "expectedRevision");
    TRY(ensure_condition(value.is_number_unsigned(), "需要 expectedRevision"));
    return value.get<std::uint64_t>();
}

// A template in the arguments wins over the stored one, so an edit can move an asset to another
// template; without it, an edit keeps the template it has.
Result<std::string> template_of(const Json& arguments, const std::optional<Json>& old_asset) {
    if (const std::string* given = json_string_member(arguments, "template")) return *given;
    if (old_asset)
        if (const std::string* stored = json_string_member(member_or_null(*old_asset, "graphic"), "templateId"))
            return *stored;
    return Error("需要 template");
}

// Steps 1 to 15: the arguments against the project, nothing written.
Result<SavePlan> plan_save(const Json& arguments, bool patch_mode) {
    SavePlan plan;
    plan.project_id = std::string(TRY(require_string_field(arguments, "projectId")));
    plan.expected_revision = TRY(expected_revision_of(arguments));
    plan.document = TRY(store::read_project_document(plan.project_id));
    const Json& revision = member_or_null(plan.document, "revision");
    // Refuses a stale request before any costly work. The same number goes to the store again
    // later, since the project may change while the frames are rendered.
    TRY(ensure_condition(revision.is_number_unsigned() && revision.get<std::uint64_t>() == plan.expected_revision,
                         "项目已被其他操作更新，请刷新后重试"));

    const std::string* given_asset = json_string_member(arguments, "assetId");
    if (given_asset) {
        const Json* asset = TRY(store::find_project_asset(plan.document, *given_asset));
        const Json* graphic = json_member(*asset, "graphic");
        TRY(ensure_condition(graphic && graphic->is_object(), "此素材不是可编辑动画"));
        // A copy, because `asset` points into the document held by the plan, and the plan is moved
        // to the caller.
        plan.old_asset = *asset;
    }
    TRY(ensure_condition(!patch_mode || plan.old_asset, "持续编辑需要 assetId"));

    plan.template_id = TRY(template_of(arguments, plan.old_asset));
    const Json animation_template = TRY(find_animation_template(plan.template_id));
    // A named null, so that `old_graphic` has something to refer to when a new asset is made;
    // lookups in it then find nothing.
    const Json none;
    const Json& old_graphic = plan.old_asset ? member_or_null(*plan.old_asset, "graphic") : none;
    // Decides what an omitted parameter means. A patch starts from the stored parameters and
    // leaves the others as they were; a plain save, even of an existing asset, starts from the
    // template defaults, so parameters not sent again fall back to those.
    plan.params = patch_mode ? member_or_null(old_graphic, "params") : member_or_null(animation_template, "defaults");
    const Json& change = member_or_null(arguments, patch_mode ? "patch" : "params");
    const std::size_t limit = plan.template_id == kCustomSceneTemplateId
                                  ? static_cast<std::size_t>(kSceneLimits.serialized_parameter_bytes)
                                  : kTemplateParameterBytes;
    // Measures the change as sent, in compact JSON and before the merge; the custom scene has its
    // own limit because it carries a whole element tree.
    TRY(ensure_condition(change.is_object() && to_compact_json(change).size() <= limit, "动画参数无效或过大"));
    TRY(apply_merge_patch(plan.params, change));

    const Json& duration = member_or_null(arguments, "duration");
    const Json& stored_duration = member_or_null(old_graphic, "duration");
    // The argument comes first, then the stored duration, then the template's own. A custom scene
    // saved for the first time without a duration thus gets 7 seconds.
    if (duration.is_number()) plan.duration = duration.get<double>();
    else if (stored_duration.is_number()) plan.duration = stored_duration.get<double>();
    else plan.duration = TRY(get_number_field(animation_template, "duration"));

    // Clip insertion concerns new assets only; for an edit, "insert" and "at" are not read. A new
    // asset is inserted unless "insert" is false, and then "at" is required.
    if (!given_asset) {
        const Json& insert = member_or_null(arguments, "insert");
        plan.insert = insert.is_boolean() ? insert.get<bool>() : true;
        if (plan.insert) plan.at = TRY(get_number_field(arguments, "at"));
    }
    // The end of the clip counts, not just its start: with a duration of 7, an "at" of 86393 ends
    // at exactly 86400 and passes, while 86394 is refused. A NaN fails these comparisons too.
    TRY(ensure_condition(plan.duration >= 0.1 && plan.duration <= 60 && plan.at >= 0 &&
                             plan.at + plan.duration <= 86400,
                         "插入时间或时长无效"));
    // An edit may shorten the animation, but not below what a clip on the timeline already shows,
    // as that clip would run past the last frame.
    if (given_asset) {
        const Json* clips = TRY(require_array_field(member_or_null(plan.document, "timeline"), "clips"));
        TRY(ensure_condition(!clip_of_asset_extends_past(*clips, *given_asset, plan.duration),
                             "动画时长短于已有片段，请先裁剪对应片段"));
    }
    const Json& defer = member_or_null(arguments, "deferRender");
    plan.deferred = defer.is_boolean() && defer.get<bool>();
    // An edit keeps its id, so clips that refer to the asset stay attached to it.
    plan.asset_id = given_asset ? *given_asset : new_uuid_v4();
    return plan;
}

// Each save gets a folder with a new random name, so an edit never writes over the frames the
// stored asset still points to. The guard owns the folder until keep() is called.
Result<TempPathGuard> create_frame_folder(const std::string& project_id) {
    const fs::path project_folder = TRY(store::ensure_project_workspace_dirs(project_id));
    return TempPathGuard::create_folder(project_folder / "generated" / ("motion-" + new_uuid_v4()));
}

// The custom scene's name when it is not blank, else the animation's text.
Json job_title(const Json& params) {
    const std::string* name = json_string_member(member_or_null(params, "scene"), "name");
    if (name && !trim_white_space(*name).empty()) return *name;
    if (const std::string* text = json_string_member(params, "text")) return *text;
    return "MG 动画";
}

Result<Json> open_graphics_job(const Json& arguments, const SavePlan& plan) {
    Json job = TRY(media::start_local_job(plan.project_id, "graphics", ""));
    job["operationId"] = member_or_null(arguments, "operationId");
    job["title"] = job_title(plan.params);
    job["message"] = plan.deferred ? "正在保存 MG 动画" : "正在渲染 MG 动画";
    TRY(media::save_job_and_notify(job));
    return job;
}

// Describes the finished render as an asset record. The parameters come from the render summary
// rather than the plan, so the record holds what was actually rendered, while the picture size and
// rate come from the project timeline.
Json animation_asset(const SavePlan& plan, const Json& summary, const fs::path& folder) {
    const fs::path thumbnail = folder / "thumbnail.png";
    std::error_code error;
    const auto thumbnail_size = fs::file_size(thumbnail, error);
    const Json& timeline = member_or_null(plan.document, "timeline");
    const Json& params = member_or_null(summary, "params");
    // The revision counts edits of this graphic, apart from the project revision: a stored 4
    // becomes 5, and a new asset, or an old one without a readable revision, gets 1.
    const auto old_revision = plan.old_asset ? graphic_revision(&*plan.old_asset) : std::nullopt;

    Json graphic = Json::object();
    graphic["version"] = 2u;
    graphic["engine"] = std::string(store::kAnimationEngine);
    graphic["templateId"] = plan.template_id;
    graphic["params"] = params;
    graphic["duration"] = finite_or_null(plan.duration);
    graphic["framesPath"] = folder.string();
    graphic["fps"] = member_or_null(summary, "fps");
    graphic["frameCount"] = member_or_null(summary, "frameCount");
    graphic["renderVersion"] = member_or_null(summary, "renderVersion");
    graphic["revision"] = old_revision ? *old_revision + 1 : 1u;

    Json asset = Json::object();
    asset["id"] = plan.asset_id;
    asset["kind"] = "image";
    asset["path"] = thumbnail.string();
    asset["name"] = member_or_null(params, "text");
    // The record is an image with no length of its own; the playing time is kept in the graphic's
    // duration.
    asset["duration"] = 0u;
    asset["width"] = member_or_null(timeline, "width");
    asset["height"] = member_or_null(timeline, "height");
    asset["fps"] = member_or_null(timeline, "fps");
    asset["hasAudio"] = false;
    // A thumbnail whose size cannot be read is recorded as 0 bytes and does not fail the save.
    asset["size"] = error ? 0u : static_cast<std::uint64_t>(thumbnail_size);
    asset["template"] = plan.template_id;
    asset["graphic"] = std::move(graphic);
    return asset;
}

const char* last_action(const SavePlan& plan) {
    if (plan.old_asset) return "编辑 MG 内容与动效";
    return plan.insert ? "加入 MG 动画" : "创建 MG 素材";
}

// Render and store. The folder goes on any failure; it is kept in the same
// step as the store commits, so that a call abandoned while the store runs
// never removes the folder a stored asset names.
Task<Result<Json>> render_and_store(const SavePlan& plan, TempPathGuard& guard, Json& job) {
    const fs::path folder = guard.path();
    const SaveRender render{.document = plan.document,
                            .project_id = plan.project_id,
                            .template_id = plan.template_id,
                            .params = plan.params,
                            .duration = plan.duration,
                            .frames_folder = folder,
                            .deferred = plan.deferred};
    auto rendering = render_animation_for_save(render, job);
    auto rendered = co_await std::move(rendering);
    const Json summary = CO_TRY(std::move(rendered));
    const Json asset = animation_asset(plan, summary, folder);

    const store::GraphicAssetRequest request{.reason = last_action(plan),
                                             .asset_exists = plan.old_asset.has_value(),
                                             .asset_id = plan.asset_id,
                                             .record = asset,
                                             .insert_clip = plan.insert,
                                             .start = plan.at,
                                             .duration = plan.duration};
    // Captures by reference, which holds because this coroutine awaits the work at once and its
    // frame keeps the plan, the request and the guard alive meanwhile.
    auto store = [&] {
        auto stored = store::add_graphic_asset(plan.project_id, plan.expected_revision, request);
        if (stored) guard.keep();
        return stored;
    };
    auto stored = co_await run_blocking(std::move(store));
    store::SavedGraphicAsset saved = CO_TRY(std::move(stored));
    // Sent only after the store has succeeded, with the revision of the stored document, so
    // listeners that reload find the new asset.
    emit_frontend_event("project-changed",
                        Json{{"projectId", plan.project_id}, {"revision", member_or_null(saved.document, "revision")}});

    Json result = Json::object();
    result["project"] = std::move(saved.document);
    result["asset"] = asset;
    result["clipId"] = saved.clip_id;
    co_return result;
}

}  // namespace

// Compares each clip's "out" with the new duration and stops at the first that exceeds it. For a
// duration of 5, an "out" of 5.0005 is tolerated as rounding and 5.01 is not. Clips of other
// assets, or without a numeric "out", are skipped.
bool clip_of_asset_extends_past(const Json& clips, std::string_view asset_id, double duration) {
    for (const Json& clip : clips) {
        if (!string_member_equals(clip, "assetId", asset_id)) continue;
        const Json& out = member_or_null(clip, "out");
        if (out.is_number() && out.get<double>() > duration + 0.001) return true;
    }
    return false;
}

// Takes the arguments by value, so the coroutine owns them across its suspensions and the lambdas
// below can refer to them.
Task<Result<Json>> save_motion_graphic(Json arguments, bool patch_mode) {
    // The project is read on the blocking pool: it may wait for a slow disk.
    auto planning = [&] { return plan_save(arguments, patch_mode); };
    auto planned = co_await run_blocking(std::move(planning));
    const SavePlan plan = CO_TRY(std::move(planned));

    // From here on the new frame folder goes again on every failure, also
    // when the job cannot be opened.
    auto creating = [&] { return create_frame_folder(plan.project_id); };
    auto created = co_await run_blocking(std::move(creating));
    TempPathGuard folder = CO_TRY(std::move(created));
    auto opening = [&] { return open_graphics_job(arguments, plan); };
    auto opened = co_await run_blocking(std::move(opening));
    Json job = CO_TRY(std::move(opened));

    // Copied before the guard is lent out, as the path is needed again after the store.
    const fs::path frames_folder = folder.path();
    auto saving = render_and_store(plan, folder, job);
    // The outcome is not unwrapped here: returning early on an error would leave the opened job
    // without its end.
    auto saved = co_await std::move(saving);
    if (saved.ok()) job["assetId"] = plan.asset_id;
    auto finish = [&] {
        // The owed frames are requested only for an asset that was stored, and before the job is
        // finished. The call does not change `saved`, so the answer stays that of the store.
        if (saved.ok() && plan.deferred) render_graphic_cache(plan.project_id, plan.asset_id, frames_folder.string());
        media::finish_local_job(job, saved);
    };
    co_await run_blocking(std::move(finish));
    co_return saved;
}

}  // namespace vantrel::graphics
