/*
 * Implements the media operations as coroutine bodies and lists them under the names by which they
 * are called. Where a dialog is needed, the body first reads the project, then awaits the user's
 * choice, then hands the chosen paths to the media code. The store reads and the job cancellation
 * made here go through run_blocking, so they do not hold up the runtime's own threads. A dismissed
 * dialog or an empty list of paths answers null, which keeps it apart from an error.
 */
#include <system_error>

#include "agent/caption_highlights.h"
#include "base/unicode.h"
#include "desktop/export_file_name.h"
#include "desktop/file_dialogs.h"
#include "desktop/native_operation_groups.h"
#include "media/asset_preview.h"
#include "media/export_job.h"
#include "media/local_jobs.h"
#include "media/media_import.h"
#include "media/media_pictures.h"
#include "store/asset_record.h"
#include "store/project_assets.h"
#include "store/project_document.h"
#include "store/project_workspace_dirs.h"
#include "tools/silence_cuts.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;

// A missing or deleted project fails before anything else happens.
Task<Result<Json>> read_project(const NativeCall& call) {
    // Capturing `call` by reference works because this coroutine waits for the lambda's result.
    co_return co_await run_blocking([&] { return store::read_project_document(call.id); });
}

// Paths reach the project as text: invalid byte sequences are replaced, so a
// name that is not UTF-8 then names no file.
Task<Result<Json>> import_paths(const NativeCall& call, const std::vector<std::string>& texts) {
    // Both import operations meet here, so picked and given paths share the same revision check,
    // and an invalid revision stops the call before anything is imported.
    const std::uint64_t revision = CO_TRY(validated_revision(call));
    std::vector<fs::path> paths(texts.begin(), texts.end());
    co_return co_await media::import_assets_tracked(call.id, revision, std::move(paths));
}

Task<Result<Json>> import_assets_operation(const NativeCall& call) {
    auto project = co_await read_project(call);
    // The document itself is not used; the read is there so that a failing project ends the call
    // before a dialog opens.
    CO_TRY(std::move(project));
    auto answer = co_await show_dialog(media_import_dialog(interface_is_chinese(call)));
    const DialogAnswer chosen = CO_TRY(std::move(answer));
    if (!chosen) co_return Json();
    std::vector<std::string> texts;
    for (const fs::path& path : *chosen) texts.push_back(lossy_utf8(path.native()));
    co_return co_await import_paths(call, texts);
}

Task<Result<Json>> import_asset_paths_operation(const NativeCall& call) {
    auto project = co_await read_project(call);
    CO_TRY(std::move(project));
    std::vector<std::string> texts;
    // Elements that are not non-empty strings are skipped rather than refused: ["/a.mp4", "", 7]
    // imports only /a.mp4. If `paths` is missing, is not an array or leaves nothing usable, the
    // answer is null.
    const Json& given = member_as_received(call, "paths");
    if (given.is_array())
        for (const Json& element : given)
            if (element.is_string() && !element.get_ref<const std::string&>().empty())
                texts.push_back(element.get<std::string>());
    if (texts.empty()) co_return Json();
    co_return co_await import_paths(call, texts);
}

// The page asks for these as it draws, so they look at the remembered
// assets rather than parse the project again.
Task<Result<std::shared_ptr<const Json>>> read_assets(const NativeCall& call) {
    co_return co_await run_blocking([&] { return store::read_project_assets(call.id); });
}

Task<Result<Json>> prepare_waveform_operation(const NativeCall& call) {
    auto assets = co_await read_assets(call);
    const std::shared_ptr<const Json> held = CO_TRY(std::move(assets));
    // The record is copied out, so the awaited preparation does not depend on the remembered
    // assets.
    const Json record = *CO_TRY(store::find_project_asset(*held, call.asset_id));
    auto prepared = co_await media::prepare_waveform(call.id, record);
    CO_TRY(std::move(prepared));
    co_return Json();
}

// Shared by both preview operations: one passes the asset named in the call, the other the
// project's first asset. Success answers null, so the caller learns only that the preparation
// ended without an error.
Task<Result<Json>> preview_of(const NativeCall& call, const std::string& asset_id) {
    auto prepared = co_await media::prepare_asset_preview(call.id, asset_id);
    CO_TRY(std::move(prepared));
    co_return Json();
}

Task<Result<Json>> prepare_asset_preview_operation(const NativeCall& call) {
    co_return co_await preview_of(call, call.asset_id);
}

Task<Result<Json>> prepare_preview_operation(const NativeCall& call) {
    auto read = co_await read_assets(call);
    const std::shared_ptr<const Json> held = CO_TRY(std::move(read));
    const Json* assets = json_member(*held, "assets");
    // The emptiness test has to precede front(), which is undefined on an empty array. A missing
    // list, an empty list and a first asset without a text id all end in the same error below.
    const std::string* first =
        assets && assets->is_array() && !assets->empty() ? json_string_member(assets->front(), "id") : nullptr;
    if (!first) co_return Error("缺少字段 id");
    const std::string asset_id = *first;
    co_return co_await preview_of(call, asset_id);
}

Task<Result<Json>> export_video_operation(const NativeCall& call) {
    auto project = co_await read_project(call);
    const Json document = CO_TRY(std::move(project));
    // The range is read before the name because the proposed name is derived from both the
    // document and the range. An invalid range therefore fails before the workspace folders are
    // touched or a dialog opens.
    const std::optional<media::ExportRange> range = CO_TRY(read_export_range(member_as_received(call, "range")));
    std::string proposal = CO_TRY(proposed_export_name(document, range));
    auto workspace = co_await run_blocking([&] { return store::ensure_project_workspace_dirs(call.id); });
    const fs::path folder = CO_TRY(std::move(workspace));
    auto answer =
        co_await show_dialog(video_export_dialog(interface_is_chinese(call), folder / "exports", std::move(proposal)));
    const DialogAnswer chosen = CO_TRY(std::move(answer));
    // An empty list is treated like a dismissal, which also makes front() valid below.
    if (!chosen || chosen->empty()) co_return Json();
    const fs::path output = chosen->front();
    std::error_code ignored;
    // Looked up after the user has chosen, so the flag reflects the file at that moment. A lookup
    // that fails counts as no existing file.
    const bool replace = fs::exists(output, ignored);
    co_return co_await media::start_export(call.id, lossy_utf8(output.native()), range, replace);
}

Task<Result<Json>> silence_operation(const NativeCall& call) { co_return co_await tools::suggest_silence_cuts(call.id); }

// Emphasis phrases come from an agent: `agent`, the built-in "viz" when it
// is absent or not a text.
Task<Result<Json>> highlight_captions_operation(const NativeCall& call) {
    // Checked first, so an invalid revision ends the call before the agent code runs.
    const std::uint64_t revision = CO_TRY(validated_revision(call));
    co_return co_await agent::highlight_captions(call.id, revision, text_or(call, "agent", "viz"));
}

Task<Result<Json>> cancel_job_operation(const NativeCall& call) {
    // The common `id` argument names a job here, whereas the operations above that read a project
    // take it as the project's id.
    auto cancelled = co_await run_blocking([&] { return media::request_job_cancel(call.id); });
    CO_TRY(std::move(cancelled));
    co_return Json();
}

}  // namespace

// A name must be unique across all groups, not just in this list, and needs a body: the operation
// table aborts the process otherwise.
std::vector<NativeOperation> media_operations() {
    return {{"importAssets", import_assets_operation},
            {"importAssetPaths", import_asset_paths_operation},
            {"prepareWaveform", prepare_waveform_operation},
            {"prepareAssetPreview", prepare_asset_preview_operation},
            {"preparePreview", prepare_preview_operation},
            {"exportVideo", export_video_operation},
            {"silence", silence_operation},
            {"highlightCaptions", highlight_captions_operation},
            {"cancelJob", cancel_job_operation}};
}

}  // namespace vantrel::desktop
