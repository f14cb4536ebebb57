/*
 * Writes search candidates as JSON records and loads one back for a given project, checking that
 * it belongs there. The stored record carries members that a search does not return, and the same
 * record serves both uses.
 */
#include "online/stock_candidates.h"

#include "base/files.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::online {

namespace {

constexpr const char* kFolder = "stock-candidates";

}  // namespace

// The candidate must have a string candidateId: at() and get() throw otherwise, rather than
// returning an Error.
Result<void> store_stock_candidate(const std::filesystem::path& folder, const Json& candidate) {
    return write_json_atomically(folder / (candidate.at("candidateId").get<std::string>() + ".json"), candidate);
}

Json returned_candidate_form(Json stored) {
    for (const char* key : {"downloadUrl", "tracking", "extension", "projectId"}) json_remove_member(stored, key);
    return stored;
}

Result<Json> load_stock_candidate(std::string_view project_id, std::string_view candidate_id) {
    // Read only for its failure: a project whose document cannot be read stops here.
    TRY(store::read_project_document(project_id));
    const std::filesystem::path project = TRY(store::find_project_directory(project_id));
    // The path is built from the parsed id, not from the caller's text.
    const std::string id = TRY(store::parse_project_id(candidate_id));
    auto read = read_json_file(project / kFolder / (id + ".json"));
    if (!read.ok()) return std::move(read).error().wrap("候选不存在，请先在当前项目搜索素材");
    Json candidate = std::move(read).value();
    const Json* owner = json_member(candidate, "projectId");
    // The folder alone is not taken as proof of ownership; the record must name the same project.
    if (!owner || !owner->is_string() || owner->get<std::string>() != project_id) return Error("候选不属于当前项目");
    return candidate;
}

}  // namespace vantrel::online
