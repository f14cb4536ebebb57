#pragma once
// The checks of search_online_assets' arguments, in their fixed order; the
// values are read again where they are used.

#include "base/json.h"
#include "base/result.h"

namespace vantrel::online {

// Nothing, or the message of the first broken rule. A member counts as
// present whatever its value.
Result<void> parse_stock_search_args(const Json& arguments);

}  // namespace vantrel::online
