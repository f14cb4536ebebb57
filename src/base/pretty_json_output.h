#pragma once
// Pretty JSON written straight to a descriptor through a small buffer, the
// same text as to_pretty_json: a large document is never held twice.

#include "base/json.h"
#include "base/result.h"

namespace vantrel {

Result<void> write_pretty_json(int fd, const Json& value);

}  // namespace vantrel
