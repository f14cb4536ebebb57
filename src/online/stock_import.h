#pragma once
// The stock import tools: import_online_asset starts a download job for a
// stored candidate (or answers the asset an earlier import made), and the
// job is followed and stopped through its record.

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::online {

// {projectId, candidateId, expectedRevision, variant?}: the new job's record
// ("running"), or {status "done", alreadyImported true, assetId, projectId,
// projectRevision} when the provider asset in that variant is in the
// project already. One import of a key runs at a time across processes.
Task<Result<Json>> import_online_asset(Json arguments);

// {jobId}: the job's record (read_stock_download_job).
Task<Result<Json>> get_asset_acquisition_job(Json arguments);

// {jobId}: leaves the cancel marker of a running job; {ok: true}.
Task<Result<Json>> cancel_asset_acquisition_job(Json arguments);

}  // namespace vantrel::online
