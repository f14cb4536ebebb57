#pragma once
// The candidates a search stored in the project's "stock-candidates" folder,
// one record per candidate id, which an import relies on alone.

#include <filesystem>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::online {

// The record's file: <folder>/<candidateId>.json, written atomically.
Result<void> store_stock_candidate(const std::filesystem::path& folder, const Json& candidate);

// What a search returns of a stored candidate: without downloadUrl,
// tracking, extension and projectId, removed in that order.
Json returned_candidate_form(Json stored);

// The stored candidate of the project, downloadUrl, tracking and extension
// included.
Result<Json> load_stock_candidate(std::string_view project_id, std::string_view candidate_id);

}  // namespace vantrel::online
