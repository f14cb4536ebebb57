/*
 * Finds the login token for a service address, taking the environment variable first and the
 * session files second. What the files gave is cached per origin, whether a token, no token or a
 * failure. Every access to the cache goes through one locked helper, and storing or forgetting a
 * login changes the cache only, not the files.
 */
#include "online/cloud_credentials.h"

#include <map>
#include <mutex>
#include <system_error>
#include <variant>

#include "base/env.h"
#include "base/unicode.h"
#include "net/header_value.h"
#include "online/login_session_files.h"

namespace vantrel::online {

namespace {

// A type of its own, so the variant can tell a failure's message from a token.
struct FailureText {
    std::string text;
};
using CachedLogin = std::variant<std::optional<std::string>, FailureText>;

struct CredentialCache {
    std::mutex mutex;
    // The transparent comparison lets find take a string_view without building a string.
    std::map<std::string, CachedLogin, std::less<>> entries;
};

CredentialCache& credential_cache() {
    static CredentialCache cache;
    return cache;
}

constexpr const char* kCacheUnavailable = "登录凭据缓存不可用";

// Runs `body` with the cache locked; a lock that cannot be taken fails.
template <typename Body>
auto with_cache(Body body) -> decltype(body(credential_cache().entries)) {
    // The body runs with the lock held, file reading included, so two callers do not read the same
    // entry at once. It must not call with_cache again, as the mutex is not recursive.
    CredentialCache& cache = credential_cache();
    std::unique_lock<std::mutex> lock(cache.mutex, std::defer_lock);
    try {
        lock.lock();
    } catch (const std::system_error&) {
        return Error(kCacheUnavailable);
    }
    return body(cache.entries);
}

CachedLogin read_entry(std::string_view origin) {
    auto read = read_login_session(locate_account_sessions_dir(), origin);
    // The failure is turned into a plain value so that it can be cached like any other outcome.
    if (!read.ok()) return FailureText{read.error().full_text()};
    return std::move(read).value();
}

Result<std::optional<std::string>> entry_outcome(const CachedLogin& entry) {
    if (const auto* failure = std::get_if<FailureText>(&entry)) return Error(failure->text);
    return std::get<std::optional<std::string>>(entry);
}

// The variable's token when it is set; one that would break its header
// line is refused rather than passed over for the stored login.
Result<std::optional<std::string>> environment_token() {
    auto token = env_var("VANTREL_CLOUD_TOKEN");
    // An unset, empty or non-UTF-8 variable counts as no token, and the lookup goes on to the
    // stored login.
    if (!token || token->empty() || !is_valid_utf8(*token)) return std::optional<std::string>();
    if (!net::is_valid_header_value(*token))
        return Error("VANTREL_CLOUD_TOKEN holds a control character").wrap("登录令牌无效");
    return token;
}

}  // namespace

Result<std::optional<std::string>> resolve_login_token(std::string_view origin) {
    // The variable is read on every call and never enters the cache.
    if (auto token = TRY(environment_token())) return token;
    return with_cache([&](auto& entries) -> Result<std::optional<std::string>> {
        auto found = entries.find(origin);
        // A cached failure or missing login is returned as it is, without reading the file again.
        if (found == entries.end()) found = entries.emplace(std::string(origin), read_entry(origin)).first;
        return entry_outcome(found->second);
    });
}

Result<std::string> require_cloud_token(std::string_view origin) {
    std::optional<std::string> token = TRY(resolve_login_token(origin));
    if (!token) return Error("请先登录 Vantrel 账户");
    return std::move(*token);
}

Result<std::optional<std::string>> load_cached_login_session(std::string_view origin) {
    return with_cache([&](auto& entries) -> Result<std::optional<std::string>> {
        auto found = entries.find(origin);
        if (found != entries.end()) {
            // Only a real token is served from the cache. A missing login or an earlier failure is
            // read again, so a login made meanwhile is noticed.
            if (const auto* token = std::get_if<std::optional<std::string>>(&found->second); token && *token)
                return *token;
            found->second = read_entry(origin);
        } else {
            found = entries.emplace(std::string(origin), read_entry(origin)).first;
        }
        return entry_outcome(found->second);
    });
}

Result<void> cache_login_token(std::string_view origin, std::optional<std::string> token) {
    return with_cache([&](auto& entries) -> Result<void> {
        // An empty token is stored too, and resolve_login_token then reports no login without
        // reading the file.
        entries.insert_or_assign(std::string(origin), CachedLogin(std::move(token)));
        return {};
    });
}

void forget_cached_logins() {
    (void)with_cache([](auto& entries) -> Result<void> {
        // The next lookup of each origin reads its file again.
        entries.clear();
        return {};
    });
}

}  // namespace vantrel::online
