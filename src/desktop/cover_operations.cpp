// The cover workspace's operations. Cover work (rendering, pictures,
// templates, the project's lock) is blocking and runs on the blocking pool.

#include <system_error>

#include "base/json_fields.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "cover/cover_export.h"
#include "cover/cover_group.h"
#include "cover/cover_group_save.h"
#include "cover/cover_operations.h"
#include "cover/cover_size_save.h"
#include "cover/cover_templates.h"
#include "cover/cover_validation.h"
#include "desktop/export_file_name.h"
#include "desktop/file_dialogs.h"
#include "desktop/native_operation_groups.h"
#include "media/media_import.h"
#include "media/timeline_frame.h"
#include "store/project_document.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;

Task<Result<Json>> capture_cover_frame_operation(const NativeCall& call) {
    const std::uint64_t revision = CO_TRY(validated_revision(call));
    const Json& seconds = member_as_received(call, "seconds");
    // Whole numbers pass as well as fractions and are read as a double; a missing, null or text
    // value ends the call before any rendering.
    if (!seconds.is_number()) co_return Error("选帧时间无效");
    co_return co_await media::render_timeline_frame(call.id, revision, seconds.get<double>());
}

// Previews carry no revision, unlike the saving operations. They are awaited directly because they
// are coroutines themselves.
Task<Result<Json>> cover_background_operation(const NativeCall& call) {
    co_return co_await cover::preview_cover_background(call.id, member_as_received(call, "background"));
}

Task<Result<Json>> preview_cover_operation(const NativeCall& call) {
    co_return co_await cover::preview_cover(call.id, member_as_received(call, "cover"));
}

Task<Result<Json>> save_cover_operation(const NativeCall& call) {
    const std::uint64_t revision = CO_TRY(validated_revision(call));
    // The lambda below runs on another thread and refers to this local and to the call; both stay
    // valid because the coroutine waits for it to finish.
    const Json cover = member_as_received(call, "cover");
    co_return co_await run_blocking([&] { return cover::set_cover(call.id, revision, cover); });
}

Task<Result<Json>> save_cover_group_operation(const NativeCall& call) {
    const std::uint64_t revision = CO_TRY(validated_revision(call));
    const Json group = member_as_received(call, "group");
    co_return co_await run_blocking([&] { return cover::save_cover_group(call.id, revision, group); });
}

// The dialog proposes "<project>-封面-WxH.png"; a file already at the chosen
// path is replaced only because the user confirmed it in the dialog.
Task<Result<Json>> export_cover_operation(const NativeCall& call) {
    auto read = co_await run_blocking([&] { return store::read_project_document(call.id); });
    const Json document = CO_TRY(std::move(read));
    const Json cover = member_as_received(call, "cover");
    // The cover is checked before the dialog opens, so the user isn't asked for a place to store a
    // cover that is then refused.
    CO_TRY(cover::validate_cover(cover));
    // The proposal needs the project's name and revision-independent cover size, for example 1080
    // by 1920, which is why the document is read first.
    std::string proposal = CO_TRY(proposed_cover_name(document, cover));
    auto answer = co_await show_dialog(cover_export_dialog(std::move(proposal)));
    const DialogAnswer chosen = CO_TRY(std::move(answer));
    // A cancelled dialog is no error: the operation answers JSON null and writes nothing.
    if (!chosen || chosen->empty()) co_return Json();
    const fs::path target = chosen->front();
    std::error_code ignored;
    // Looked up after the dialog has closed, so it reflects the confirmed path. If the lookup
    // itself fails, the result is false and the export isn't told to replace anything.
    const bool replace = fs::exists(target, ignored);
    // The export takes its target as text, so a path that isn't valid UTF-8 is converted with
    // loss.
    const std::string text = lossy_utf8(target.native());
    co_return co_await run_blocking([&] { return cover::export_cover(call.id, cover, text, replace); });
}

Task<Result<Json>> export_cover_group_operation(const NativeCall& call) {
    const Json group = member_as_received(call, "group");
    // Called only for its error; the group goes to the export as the JSON that was received, not
    // in the parsed form.
    CO_TRY(cover::deserialize_cover_group(group));
    // Like the group, the sizes are checked before the dialog, so bad arguments fail without a
    // folder being asked for.
    const std::vector<std::string> sizes = CO_TRY(cover::export_sizes_from_json(member_as_received(call, "sizes")));
    auto answer = co_await show_dialog(cover_group_export_dialog());
    const DialogAnswer chosen = CO_TRY(std::move(answer));
    if (!chosen || chosen->empty()) co_return Json();
    // Here the user picks a folder rather than a file, and no replace flag is passed along.
    const std::string folder = lossy_utf8(chosen->front().native());
    co_return co_await run_blocking([&] { return cover::export_cover_group(call.id, group, sizes, folder); });
}

Task<Result<Json>> cover_templates_operation(const NativeCall& call) {
    co_return co_await run_blocking([&] { return cover::list_cover_templates(call.id); });
}

Task<Result<Json>> save_cover_template_operation(const NativeCall& call) {
    // A missing name ends the call before the blocking pool is used.
    const std::string name = CO_TRY(required_text(call, "name"));
    const Json cover = member_as_received(call, "cover");
    co_return co_await run_blocking([&] { return cover::save_cover_template(call.id, name, cover); });
}

// The picture is chosen before anything is checked; the asset answered is
// the one the import made of the file the chosen path resolves to.
Task<Result<Json>> import_cover_image_operation(const NativeCall& call) {
    auto answer = co_await show_dialog(cover_image_dialog());
    const DialogAnswer chosen = CO_TRY(std::move(answer));
    // Cancelling answers null even when the call's revision is invalid, since that is checked
    // further down.
    if (!chosen || chosen->empty()) co_return Json();
    // Links and relative parts are resolved because the asset is found below by comparing paths
    // exactly. If /a/link.png points to /b/pic.png, the search is for /b/pic.png.
    const fs::path picture = CO_TRY(canonical_path(chosen->front()));
    const std::uint64_t revision = CO_TRY(validated_revision(call));
    std::vector<fs::path> paths{picture};
    auto imported = co_await media::import_assets_tracked(call.id, revision, std::move(paths));
    // The import answers the whole project, not the new asset, so the asset has to be looked up in
    // it. The first one with the matching path is returned together with the project.
    Json project = CO_TRY(std::move(imported));
    const Json* assets = json_member(project, "assets");
    if (assets && assets->is_array())
        for (const Json& asset : *assets)
            if (string_member_equals(asset, "path", picture.native()))
                co_return Json{{"project", project}, {"asset", asset}};
    // Reached when the project has no `assets` array or no asset in it carries the resolved path.
    co_return Error("图片导入失败");
}

}  // namespace

// Each name is bound to one handler above; the page's calls depend on these exact strings.
std::vector<NativeOperation> cover_operations() {
    return {{"captureCoverFrame", capture_cover_frame_operation},
            {"coverBackground", cover_background_operation},
            {"previewCover", preview_cover_operation},
            {"saveCover", save_cover_operation},
            {"saveCoverGroup", save_cover_group_operation},
            {"exportCover", export_cover_operation},
            {"exportCoverGroup", export_cover_group_operation},
            {"coverTemplates", cover_templates_operation},
            {"saveCoverTemplate", save_cover_template_operation},
            {"importCoverImage", import_cover_image_operation}};
}

}  // namespace vantrel::desktop
