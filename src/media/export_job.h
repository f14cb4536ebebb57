#pragma once
// Exports: the checks made before a job exists, then the detached job that
// renders the timeline (or a range of it) into a hidden file beside the
// target and moves it into place only if the target did not change.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "media/export_commit.h"

namespace vantrel::media {

struct ExportRange {
    double start = 0;
    double end = 0;
};

// Returns the new "export" job record once the job has been started; the
// caller is not told when it ends (the record and "job-progress" are).
Task<Result<Json>> start_export(std::string_view project_id, std::string output_path,
                                std::optional<ExportRange> range, bool replace_existing);

// Some asset's `path` names `path`, compared component by component.
bool is_project_asset_path(const Json& assets, const std::filesystem::path& path);

// Renders `document` to `output` and always ends `job` with finish_local_job.
Task<void> run_export_job(Json document, Json job, std::string encoder, std::filesystem::path output,
                          std::optional<ExpectedTarget> expected);

// Starts run_export_job as a detached task of the runtime.
void spawn_export_job_task(Json document, Json job, std::string encoder, std::filesystem::path output,
                           std::optional<ExpectedTarget> expected);

}  // namespace vantrel::media
