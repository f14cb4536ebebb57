#pragma once
// The one-time copy of a first-schema project.json, taken before the file is
// first rewritten in the current schema.

#include <filesystem>

#include "base/result.h"

namespace vantrel::store {

// Copies project.json to project.v1.backup.json unless that backup exists.
// The copy is written beside it and published with a hard link, so a backup
// is either complete or absent and an existing one is never overwritten.
Result<void> back_up_first_schema_document(const std::filesystem::path& project_directory);

}  // namespace vantrel::store
