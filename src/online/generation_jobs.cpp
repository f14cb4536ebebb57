/*
 * Finds and reads the project folder's generation records and builds the parameter card for a new
 * generation. Paths are made from the project's directory, with missing folders created on the
 * way, so looking up or listing records can write to disk. The request origin is worked out from
 * the environment, the agent's workspace and the caller's hint, and goes into the card.
 */
#include "online/generation_jobs.h"

#include <system_error>

#include "base/env.h"
#include "base/files.h"
#include "base/json_fields.h"
#include "base/unicode.h"
#include "online/uuid_check.h"
#include "store/agent_workspace.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::online {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxToolCallIdBytes = 200;
constexpr std::size_t kMaxPromptBytes = 12000;

Result<fs::path> generation_jobs_dir(std::string_view project_id) {
    return ensure_project_subfolder(project_id, "generation-jobs");
}

Json manual_origin() { return Json{{"origin", "manual"}}; }

// The running agent request's id: the workspace's active-request-id file,
// else VANTREL_AGENT_REQUEST_ID.
std::optional<std::string> agent_request_candidate(std::string_view project_id) {
    // A readable UTF-8 file wins even when its text is no UUID; the variable serves only when the
    // workspace or file cannot be read or the bytes are not UTF-8.
    if (auto workspace = store::agent_workspace_dir(project_id); workspace.ok())
        if (auto file = read_file_bytes(*workspace / "active-request-id"); file.ok() && is_valid_utf8(*file))
            return std::move(file).value();
    auto variable = env_var("VANTREL_AGENT_REQUEST_ID");
    if (!variable || !is_valid_utf8(*variable)) return std::nullopt;
    return variable;
}

}  // namespace

Result<fs::path> ensure_project_subfolder(std::string_view project_id, const fs::path& relative) {
    const fs::path folder = TRY(store::find_project_directory(project_id)) / relative;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Error(error.message());
    return folder;
}

Result<fs::path> locate_generation_job_file(std::string_view project_id, std::string_view request_key) {
    // Checked before the folder is made, so a bad key creates nothing. Formatting the parsed bytes
    // gives different spellings of one UUID the same file name.
    const UuidBytes key = TRY(require_uuid(request_key));
    return TRY(generation_jobs_dir(project_id)) / (format_uuid(key) + ".json");
}

Result<std::vector<Json>> list_generation_job_records(std::string_view project_id) {
    const fs::path folder = TRY(generation_jobs_dir(project_id));
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return Error(error.message());
    std::vector<Json> records;
    // Entries that do not read as JSON are skipped, so one damaged record does not hide the
    // others.
    for (const fs::directory_entry& entry : entries)
        if (auto record = read_json_file(entry.path()); record.ok()) records.push_back(std::move(record).value());
    return records;
}

Json resolve_request_origin(std::string_view project_id, const Json& hint) {
    std::optional<std::string> candidate;
    // In an agent's process the hint's requestId is not used, even when no running request is
    // found; toolCallId comes from the hint either way.
    if (const auto kind = env_var("VANTREL_AGENT_KIND"); kind && is_valid_utf8(*kind)) {
        candidate = agent_request_candidate(project_id);
    } else if (const std::string* hinted = json_string_member(hint, "requestId")) {
        candidate = *hinted;
    }
    if (!candidate) return manual_origin();
    // Trimming lets a file that ends in a line break still parse.
    const std::string_view trimmed = trim_white_space(*candidate);
    if (!parse_uuid(trimmed)) return manual_origin();
    const std::string* tool_call_id = json_string_member(hint, "toolCallId");
    Json origin = Json::object();
    origin["origin"] = "agent";
    origin["requestId"] = std::string(trimmed);
    // An id over 200 bytes becomes empty, not cut short.
    origin["toolCallId"] = tool_call_id && tool_call_id->size() <= kMaxToolCallIdBytes ? *tool_call_id : std::string();
    return origin;
}

Result<Json> prepare_media_generation(const Json& arguments) {
    const std::string project_id(TRY(require_string_field(arguments, "projectId")));
    // Read only for its failure: a project that cannot be read gets no card.
    TRY(store::read_project_document(project_id));
    const std::string media_type(TRY(require_string_field(arguments, "mediaType")));
    if (media_type != "image" && media_type != "video" && media_type != "music") return Error("未知生成类型");
    const std::string* given_prompt = json_string_member(arguments, "prompt");
    const std::string prompt = given_prompt ? *given_prompt : std::string();
    // Bytes, not characters: 4,000 Chinese characters of three bytes each just fit.
    if (prompt.size() > kMaxPromptBytes) return Error("描述过长");
    Json card = Json::object();
    card["ui"] = "vantrel.media-generation.v1";
    card["projectId"] = project_id;
    card["mediaType"] = media_type;
    card["prompt"] = prompt;
    // No hint is given, so toolCallId is empty and outside an agent's process the origin is
    // manual.
    card["source"] = resolve_request_origin(project_id, Json());
    card["awaitingUser"] = true;
    card["instructions"] =
        "A parameter card is shown in the Vantrel conversation. Wait for the user to select parameters and submit. "
        "This call does not charge or create a generation job. Do not call a paid generation tool for the same draft.";
    return card;
}

}  // namespace vantrel::online
