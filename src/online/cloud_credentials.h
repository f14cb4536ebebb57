#pragma once
// The bearer token of a cloud origin: VANTREL_CLOUD_TOKEN first, then the
// process's credential cache, then the stored session file. The cache holds
// per origin a token, no token, or the text of the failure met reading the
// file, so a damaged file keeps failing until a login, a log-out or a
// re-read replaces the entry. Tokens of the environment are never cached.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::online {

// The token, nullopt when there is none, or the cached failure.
Result<std::optional<std::string>> resolve_login_token(std::string_view origin);
// As resolve_login_token, with no token as "请先登录 Vantrel 账户".
Result<std::string> require_cloud_token(std::string_view origin);
// The cached token, else the file read again into the cache.
Result<std::optional<std::string>> load_cached_login_session(std::string_view origin);
// Sets the origin's entry, replacing a cached failure too.
Result<void> cache_login_token(std::string_view origin, std::optional<std::string> token);

// Empties the cache, as at the start of a process (tests).
void forget_cached_logins();

}  // namespace vantrel::online
