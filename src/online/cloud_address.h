#pragma once
// The cloud service's base address: scheme, "://", host and an optional
// port, nothing after it. It is the only form in which an address is
// stored, compared or joined with a path, and it names a stored login.

#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::online {

// The built-in addresses, build settings: the service's address and its
// former account site, which only an old cloud.json may still hold.
std::string_view default_cloud_address();
std::string_view former_cloud_address();

// The address in its normal form (host in lower case, the scheme's default
// port dropped, no trailing "/"), or the first failed check's message.
Result<std::string> validate_cloud_url(std::string_view text);

// VANTREL_CLOUD_URL when set (also when empty), else the address stored in
// cloud.json (its former address read as the default), else the default;
// checked by validate_cloud_url. Reads the file on every call.
Result<std::string> resolve_cloud_base_url();

}  // namespace vantrel::online
