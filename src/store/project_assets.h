#pragma once
// A project's assets, read from its project.json once per change of that
// file. Looking an asset up (each media request of the page, each preview
// or waveform it asks for) would otherwise parse the whole document every
// time, and a document's history can hold tens of megabytes.

#include <memory>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// An object holding the normalised document's "assets" alone, for
// find_project_asset; fails as read_project_document does. Blocks.
Result<std::shared_ptr<const Json>> read_project_assets(std::string_view project_id);

// A copy of one asset's record, or the error of reading the project or of
// find_project_asset. Blocks.
Result<Json> read_project_asset(std::string_view project_id, std::string_view asset_id);

}  // namespace vantrel::store
