#pragma once
// The background job of transcribe_asset: the asset's audio extracted to a
// 16 kHz mono WAV in a work folder of its own, the speech models fetched on
// first use, speech recognised in the helper process, and the segments
// imported as the asset's transcript.

#include <string>

#include "base/json.h"
#include "base/runtime.h"

namespace vantrel::content {

// Runs every step and always ends `job` with finish_local_job; the work
// folder "transcribe-<job id>" in the project folder is removed however the
// job ends.
Task<void> run_transcription_job(std::string project_id, std::string asset_id, Json job, Json asset);

// Starts run_transcription_job as a detached task of the runtime: nothing
// the caller does afterwards stops it, only its cancel marker.
void spawn_transcription_job(std::string project_id, std::string asset_id, Json job, Json asset);

}  // namespace vantrel::content
