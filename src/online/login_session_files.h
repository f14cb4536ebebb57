#pragma once
// The stored logins: one owner-only file per service origin in the data
// directory's "account-sessions" folder, holding the origin's bearer token.
// The desktop application writes them; command-line and MCP processes,
// which have no session bus, read the token from here.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::online {

// <data directory>/account-sessions
std::filesystem::path locate_account_sessions_dir();
// folder/<sha256 of the origin>.json
std::filesystem::path login_session_path(const std::filesystem::path& folder, std::string_view origin);

// Owned by the effective user, no permission for group or others.
Result<void> check_owner_only_access(mode_t mode, uid_t owner);

enum class SessionsDir { absent, present };
// With `create`, makes the folder (and missing parents) with mode 0700
// first. Then the folder itself, not a link, must be an owner-only directory.
Result<SessionsDir> check_account_sessions_dir(const std::filesystem::path& folder, bool create);

// A token that can be stored and sent: 1 to 16384 bytes, all of them
// allowed in a header value (a line break would add header fields).
Result<void> check_login_token(std::string_view token);

// The origin's token; nullopt when no login is stored.
Result<std::optional<std::string>> read_login_session(const std::filesystem::path& folder, std::string_view origin);
// Replaces the origin's file through a fresh temporary file, synchronised
// before the rename; a failure leaves the older file and no temporary one.
Result<void> save_login_session(const std::filesystem::path& folder, std::string_view origin, std::string_view token);
// A file that does not exist is fine.
Result<void> remove_login_session(const std::filesystem::path& folder, std::string_view origin);

}  // namespace vantrel::online
