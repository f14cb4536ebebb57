#pragma once
// Final job records that could not be written (a full disk): the process
// that ran the job keeps them, answers with them in place of their files,
// and writes them once there is room again. Not persisted.

#include <optional>
#include <string_view>

#include "base/json.h"

namespace vantrel::media {

// Keeps `job` (which has a text "id") until it can be written.
void hold_unsaved_job_record(Json job);

// Writes every held record that fits now; those written are let go.
void retry_unsaved_job_records();

// The held record of the job, while its file still shows an older state.
std::optional<Json> unsaved_job_record(std::string_view job_id);

}  // namespace vantrel::media
