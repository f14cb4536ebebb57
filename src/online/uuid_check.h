#pragma once
// Ids the cloud service hands out or callers give for it must be UUIDs in
// one of their usual written forms.

#include <string_view>

#include "base/result.h"
#include "base/uuid.h"

namespace vantrel::online {

// The UUID, or the parser's own (English) words.
Result<UuidBytes> require_uuid(std::string_view text);

}  // namespace vantrel::online
