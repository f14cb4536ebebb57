// Local speech recognition of an asset, started as a background job.

#include "base/json_fields.h"
#include "content/transcription_job.h"
#include "media/local_jobs.h"
#include "store/asset_record.h"
#include "store/project_lookup.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {

// Never suspends: the job record is written inline and the work is handed
// to a detached task, so dropping the call afterwards does not stop it.
ToolResult transcribe_asset_tool(ToolCall& call) {
    if (!call.asset_id) co_return Error("需要 assetId");
    const Json document = CO_TRY(store::read_project_document(call.project_id));
    const Json* found = CO_TRY(store::find_project_asset(document, *call.asset_id));
    Json asset = *found;
    if (!is_true_member(asset, "hasAudio")) co_return Error("素材没有音频");
    Json job = CO_TRY(media::start_local_job(call.project_id, "transcribe", ""));
    content::spawn_transcription_job(call.project_id, *call.asset_id, job, std::move(asset));
    co_return job;
}

}  // namespace vantrel::tools
