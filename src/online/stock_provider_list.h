#pragma once
// The provider list agents and the front end read: what each provider
// serves and whether its credentials are present, never their values.

#include "base/json.h"

namespace vantrel::online {

// Five descriptors in table order, credentials read afresh. Blocking: it
// may ask the Secret Service.
Json list_stock_providers();

}  // namespace vantrel::online
