/*
 * Probes files in order, makes their pictures, commits all the records in one store call and then
 * tells the front end. The probe gives each record its id, so picture names are known before the
 * commit. A probe or store error ends the import before the event is sent, while picture errors do
 * not stop it. import_assets_tracked wraps the same path with usage tracking, and
 * find_entry_by_path is a separate lookup over given records.
 */
#include "media/media_import.h"

#include "base/analytics.h"
#include "base/frontend_events.h"
#include "base/json_fields.h"
#include "base/paths.h"
#include "media/media_pictures.h"
#include "media/media_probe.h"
#include "store/asset_edits.h"
#include "store/project_lookup.h"

namespace vantrel::media {
namespace fs = std::filesystem;
namespace {

// The error text below repeats this number, so the two change together.
constexpr std::size_t kMaxImportedFiles = 100;

// Thumbnails and waveforms are a convenience: the front end asks again when
// one is missing, so their errors are dropped.
Task<void> make_pictures(const std::string& project_id, const std::vector<Json>& records) {
    for (const Json& record : records) {
        if (string_member_equals(record, "kind", "video")) {
            auto lookup = [&project_id] { return store::find_project_directory(project_id); };
            auto folder = co_await run_blocking(std::move(lookup));
            const std::string* id = json_string_member(record, "id");
            if (!folder.ok() || !id) continue;
            // This name has to match the one resolve_asset_media_file builds for a thumbnail, or
            // the picture would not be found.
            fs::path output = folder.value() / ("thumb-" + *id + ".jpg");
            (void)co_await make_thumbnail(record, std::move(output));
        } else if (string_member_equals(record, "kind", "audio")) {
            (void)co_await prepare_waveform(project_id, record);
        }
    }
}

}  // namespace

Task<Result<Json>> import_asset_files(std::string project_id, std::uint64_t expected_revision,
                                      std::vector<fs::path> paths, bool fit_canvas) {
    if (paths.size() > kMaxImportedFiles) co_return Error("一次最多导入 100 个素材");
    std::vector<Json> records;
    records.reserve(paths.size());
    for (fs::path& path : paths) {
        auto probed = co_await probe_media_file(std::move(path));
        // The first failed probe returns here, before any picture is made or record committed.
        records.push_back(CO_TRY(std::move(probed)));
    }
    // The page shows an asset as soon as a refresh finds it, and a picture
    // missing then stays hidden: the pictures come first.
    co_await make_pictures(project_id, records);
    // The captured references stay valid because this coroutine awaits the call before its locals
    // go away.
    auto commit = [&project_id, expected_revision, &records, fit_canvas] {
        return store::add_imported_assets(project_id, expected_revision, records, fit_canvas);
    };
    auto committed = co_await run_blocking(std::move(commit));
    Json document = CO_TRY(std::move(committed));
    emit_frontend_event("project-changed", Json{{"projectId", project_id}});
    co_return document;
}

Task<Result<Json>> import_assets_tracked(std::string project_id, std::uint64_t expected_revision,
                                         std::vector<fs::path> paths) {
    FeatureUsage usage = track_feature_started("import");
    auto imported = co_await import_asset_files(std::move(project_id), expected_revision, std::move(paths), true);
    track_feature_outcome(usage, imported);
    co_return imported;
}

const Json* find_entry_by_path(const Json& records, const fs::path& path) {
    if (!records.is_array()) return nullptr;
    const auto wanted = path_components(path.native());
    for (const Json& record : records) {
        const std::string* text = json_string_member(record, "path");
        // The pointer goes into `records`, so it is valid only while that array is left unchanged.
        if (text && path_components(*text) == wanted) return &record;
    }
    return nullptr;
}

}  // namespace vantrel::media
