// Reading, searching and importing transcripts, and captions made from them.

#include "base/json_fields.h"
#include "base/runtime.h"
#include "content/transcript_captions.h"
#include "content/transcript_document.h"
#include "tools/tool_arguments.h"
#include "tools/tool_bodies.h"

namespace vantrel::tools {

// Loads on a blocking thread, then trims the answer in memory; nothing is written back here.
ToolResult get_transcript_tool(ToolCall& call) {
    auto load = co_await run_blocking([&] { return content::load_asset_transcript(call.project_id, call.asset_id); });
    Json transcript = CO_TRY(std::move(load));
    // Word lists are removed only for an explicit false. An utterances member that is missing or
    // not an array is left alone.
    const Json* words = json_member(call.arguments, "words");
    if (words && words->is_boolean() && !words->get<bool>())
        if (Json* utterances = json_member(transcript, "utterances"); utterances && utterances->is_array())
            for (Json& utterance : *utterances) json_remove_member(utterance, "words");
    co_return transcript;
}

// The asset id may be absent; the query may not.
ToolResult search_transcript_tool(ToolCall& call) {
    const std::string query(CO_TRY(require_string_field(call.arguments, "query")));
    co_return co_await run_blocking(
        [&] { return content::read_transcript_utterances(call.project_id, call.asset_id, query); });
}

// assetId is checked before the dereference inside the lambda, which would be undefined on an
// empty optional.
ToolResult ingest_transcript_tool(ToolCall& call) {
    if (!call.asset_id) co_return Error("需要 assetId");
    const Json transcript = member_or_null(call.arguments, "transcript");
    co_return co_await run_blocking(
        [&] { return content::ingest_transcript(call.project_id, *call.asset_id, transcript); });
}

// The revision travels with the request to the caption code, together with the track ids. The
// locals live in the coroutine frame, so the references in the lambda hold until the awaited work
// is done.
ToolResult generate_captions_tool(ToolCall& call) {
    const auto track_ids = CO_TRY(get_track_ids_argument(call.arguments));
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    if (!call.asset_id) co_return Error("需要 assetId");
    co_return co_await run_blocking(
        [&] { return content::generate_captions(call.project_id, revision, *call.asset_id, track_ids); });
}

}  // namespace vantrel::tools
