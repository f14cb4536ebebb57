// Where an asset's transcript lives, and loading it only while the asset's
// media file is still the one that was transcribed.

#include <algorithm>
#include <cmath>

#include "base/files.h"
#include "base/json_fields.h"
#include "content/transcript_document.h"
#include "content/transcript_source.h"
#include "store/asset_record.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::content {
namespace {

// Read for the first asset only; older projects kept one transcript per project.
constexpr const char* kLegacyTranscriptName = "transcript.json";

// The id becomes part of a file name, so only ASCII letters, digits and '-' pass: "a-12" does,
// "a/b" and "a.b" do not.
bool is_safe_asset_id(std::string_view id) {
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// Compares ids, not positions; a document whose "assets" is missing, empty or not an array has no
// first asset.
bool is_first_asset(const Json& document, const Json& asset) {
    const Json& assets = member_or_null(document, "assets");
    return assets.is_array() && !assets.empty() &&
           json_values_equal(member_or_null(assets.front(), "id"), member_or_null(asset, "id"));
}

Result<void> check_source_unchanged(const Json& transcript, const Json& asset) {
    const std::string_view path = TRY(require_string_field(asset, "path"));
    const SourceFileStamp stamp = TRY(read_source_file_stamp(std::filesystem::path(path)));
    const Json& source = member_or_null(transcript, "source");
    const Json& size = member_or_null(source, "size");
    // Path and size must both match the record. A size that is missing or not an unsigned integer
    // counts as changed, and testing its type first keeps get from being called on it.
    if (!json_values_equal(member_or_null(source, "path"), Json(std::string(path))) || !size.is_number_unsigned() ||
        size.get<std::uint64_t>() != stamp.size)
        return Error("文稿对应的素材已改变，请重新转录");
    const Json& mtime = member_or_null(source, "mtimeMs");
    // Compared only when the transcript recorded a time; otherwise path and size decide alone.
    // Differences below 1 ms pass, so 5000 matches 5000.9 but not 5001. The negated comparison
    // makes NaN count as changed.
    if (mtime.is_number() && !(std::fabs(mtime.get<double>() - stamp.mtime_ms) < 1.0))
        return Error("素材已改变，请重新转录");
    return {};
}

}  // namespace

Result<std::filesystem::path> transcript_file_path(std::string_view project_id, std::string_view asset_id) {
    const Json document = TRY(store::read_project_document(project_id));
    TRY(store::find_project_asset(document, asset_id));
    if (!is_safe_asset_id(asset_id)) return Error("素材 ID 无效");
    const auto folder = TRY(store::find_project_directory(project_id));
    return folder / ("transcript-" + std::string(asset_id) + ".json");
}

Result<Json> load_asset_transcript(std::string_view project_id, const std::optional<std::string>& asset_id) {
    const Json document = TRY(store::read_project_document(project_id));
    const Json& asset = *TRY(store::find_project_asset_or_first(document, asset_id));
    // `asset` and `id` point into `document`, which has to stay alive and unmodified until the
    // return.
    const std::string_view id = TRY(require_string_field(asset, "id"));

    auto file = TRY(transcript_file_path(project_id, id));
    // The asset's own file wins whenever its stamp can be read, so a legacy file never hides it.
    if (!read_source_file_stamp(file).ok() && is_first_asset(document, asset))
        file = TRY(store::find_project_directory(project_id)) / kLegacyTranscriptName;

    auto read = read_json_file(file);
    if (!read.ok()) return std::move(read).error().wrap("尚无文稿，请先转录或导入 Whisper JSON");
    Json transcript = std::move(read).value();
    TRY(check_source_unchanged(transcript, asset));
    return transcript;
}

}  // namespace vantrel::content
