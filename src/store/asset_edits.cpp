/*
 * Edits a project's asset list together with what refers to it. Each public function passes
 * project_transaction a callback that changes the document in place and returns an error to refuse
 * the edit. Imports append records and may size the canvas, a rename sets the name alone, and a
 * removal also takes out the clips, captions and cover backgrounds that point to the asset. Lists
 * the edit cannot do without are errors when missing, while optional parts such as captions and
 * covers are skipped.
 */
#include "store/asset_edits.h"

#include <algorithm>
#include <cmath>

#include "base/json_fields.h"
#include "base/unicode.h"
#include "store/asset_record.h"
#include "store/project_transaction.h"
#include "store/stock_download_cancel.h"

namespace vantrel::store {

namespace {

constexpr double kMaxCanvasSide = 4096.0;
constexpr std::size_t kMaxAssetNameLength = 200;

bool matches_asset_id(const Json& object, std::string_view key, std::string_view asset_id) {
    return string_member_equals(object, key, asset_id);
}

bool path_already_listed(const Json& assets, const Json& record) {
    // A missing path is compared as null, so a record without one counts as listed as soon as some
    // asset lacks a path too.
    const Json& path = member_or_null(record, "path");
    return std::any_of(assets.begin(), assets.end(),
                       [&path](const Json& asset) { return json_values_equal(member_or_null(asset, "path"), path); });
}

// A non-negative JSON integer, else the fallback: 1280.0 counts as absent.
double dimension_or(const Json& asset, std::string_view key, double fallback) {
    const Json& value = member_or_null(asset, key);
    // Unsigned values are read first because is_number_integer holds for them as well, and one
    // beyond the signed range would not survive the signed read.
    if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return static_cast<double>(value.get<std::int64_t>());
    return fallback;
}

std::uint64_t canvas_side(double side, double scale) {
    const auto truncated = static_cast<std::uint64_t>(side * scale);
    // Rounds down to an even number and then lifts to the minimum: 1081 gives 1080, 7 gives 6 and
    // so 16.
    return std::max<std::uint64_t>(truncated - truncated % 2, 16);
}

void fit_canvas_to_asset(Json& timeline, const Json& asset) {
    const double width = dimension_or(asset, "width", 1920.0);
    const double height = dimension_or(asset, "height", 1080.0);
    const double longest = std::max(width, height);
    // One factor for both sides keeps the proportions, and it never enlarges: 8192 x 4608 gives
    // 0.5 and a canvas of 4096 x 2304, while 1280 x 720 stays as it is. Two zero sides would
    // divide by zero, so they take 1.0 and end at the minimum of 16.
    const double scale = longest == 0.0 ? 1.0 : std::min(kMaxCanvasSide / longest, 1.0);
    const Json& fps = member_or_null(asset, "fps");
    const double rate = fps.is_number() ? std::round(fps.get<double>()) : 30.0;

    timeline["width"] = canvas_side(width, scale);
    timeline["height"] = canvas_side(height, scale);
    // Clamped before the cast, so a negative rate cannot reach the unsigned type: 0 becomes 1,
    // 29.97 has been rounded to 30, and 120 becomes 60.
    timeline["fps"] = static_cast<std::uint64_t>(std::clamp(rate, 1.0, 60.0));
}

Result<void> import_records(Json& document, const std::vector<Json>& records, bool fit_canvas) {
    Json& assets = *TRY(require_array_field(document, "assets"));
    // Noted before the append below, after which a first import could no longer be told from a
    // later one.
    const bool was_empty = assets.empty();
    // Each record is compared with the list as it grows, so two records of one import with the
    // same path leave one entry.
    for (const Json& record : records)
        if (!path_already_listed(assets, record)) assets.push_back(record);
    if (!fit_canvas || !was_empty) return {};

    // Whatever is not marked "audio" counts as visual, also an asset without a kind.
    const auto visual = std::find_if(assets.begin(), assets.end(),
                                     [](const Json& asset) { return !string_member_equals(asset, "kind", "audio"); });
    Json* timeline = json_member(document, "timeline");
    // Without a visual asset or a timeline object the canvas stays as it was, and the import still
    // succeeds.
    if (visual != assets.end() && timeline && timeline->is_object()) fit_canvas_to_asset(*timeline, *visual);
    return {};
}

Result<std::string> checked_asset_name(const Json& arguments) {
    const std::string_view name = trim_white_space(TRY(require_string_field(arguments, "name")));
    // The length is counted after trimming and in Unicode scalar values, not bytes: 200 Chinese
    // characters pass although they take 600 bytes.
    if (name.empty() || count_scalar_values(name) > kMaxAssetNameLength) return Error("素材名称无效");
    return std::string(name);
}

void rename_matching_assets(Json& assets, std::string_view asset_id, const std::string& name) {
    // Every asset with this id is renamed, not just the first.
    for (Json& asset : assets)
        if (matches_asset_id(asset, "id", asset_id)) asset["name"] = name;
}

void erase_matching(Json& list, std::string_view key, std::string_view asset_id) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Json& item) { return matches_asset_id(item, key, asset_id); }),
               list.end());
}

void clear_background_if_asset(Json& cover, std::string_view asset_id) {
    Json* background = json_member(cover, "background");
    // A background of another kind is left alone even if it carries the same assetId. A matching
    // one is set to null, so the member itself remains.
    if (background && string_member_equals(*background, "kind", "asset") &&
        matches_asset_id(*background, "assetId", asset_id))
        *background = nullptr;
}

Result<void> remove_asset_and_uses(Json& document, std::string_view asset_id) {
    Json& timeline = document["timeline"];
    // Looked up before anything is erased, so a document without a clips list fails with its
    // assets untouched. The reference stays good while the separate assets list shrinks.
    Json& clips = *TRY(require_array_field(timeline, "clips"));
    erase_matching(*TRY(require_array_field(document, "assets")), "id", asset_id);
    erase_matching(clips, "assetId", asset_id);
    if (Json* captions = json_member(timeline, "captions"); captions && captions->is_array())
        erase_matching(*captions, "assetId", asset_id);
    if (Json* cover = json_member(document, "cover")) clear_background_if_asset(*cover, asset_id);
    // Each variant of the group has a background of its own, so clearing the main cover is not
    // enough.
    if (Json* group = json_member(document, "coverGroup"))
        if (Json* variants = json_member(*group, "variants"); variants && variants->is_object())
            for (Json& variant : *variants) clear_background_if_asset(variant, asset_id);
    return {};
}

}  // namespace

Result<Json> add_imported_assets(std::string_view project_id, std::uint64_t expected_revision,
                                 const std::vector<Json>& records, bool fit_canvas) {
    return project_transaction(project_id, expected_revision, "导入素材", TransactionOptions{},
                               [&](Json& document) { return import_records(document, records, fit_canvas); });
}

Result<Json> rename_or_remove_asset(std::string_view project_id, std::uint64_t expected_revision,
                                    std::string_view reason, const std::optional<std::string>& asset_id,
                                    std::string_view tool_name, const Json& arguments) {
    return project_transaction(project_id, expected_revision, reason, TransactionOptions{},
                               [&](Json& document) -> Result<void> {
                                   if (!asset_id) return Error("需要 assetId");
                                   // Only the error matters here: an unknown id fails instead of
                                   // changing nothing. Success also shows that "assets" is an
                                   // array, which the rename below relies on.
                                   TRY(find_project_asset(document, *asset_id));
                                   // Every name but "rename_asset" leads to removal, so a new tool
                                   // needs its own branch before it is passed in.
                                   if (tool_name != "rename_asset") return remove_asset_and_uses(document, *asset_id);
                                   const std::string name = TRY(checked_asset_name(arguments));
                                   rename_matching_assets(document["assets"], *asset_id, name);
                                   return {};
                               });
}

Result<Json> add_online_asset(std::string_view project_id, std::uint64_t expected_revision, std::string_view job_id,
                              const Json& record) {
    return project_transaction(project_id, expected_revision, "导入线上素材", TransactionOptions{},
                               [&](Json& document) -> Result<void> {
                                   // Asked inside the transaction, so a cancel that arrives while
                                   // this call waits for the project lock still keeps the record
                                   // out.
                                   TRY(ensure_stock_download_not_cancelled(job_id));
                                   Json* assets = json_member(document, "assets");
                                   if (!assets || !assets->is_array()) return Error("素材列表无效");
                                   // Unlike add_imported_assets, this neither looks for an equal
                                   // path nor fits the canvas.
                                   assets->push_back(record);
                                   return {};
                               });
}

}  // namespace vantrel::store
