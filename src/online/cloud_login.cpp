/*
 * Runs the browser login as two calls that share one pending slot. Starting sends the hash of a
 * fresh verifier and keeps the verifier with the request id; each poll sends both back until the
 * service hands over a token. The token is then saved to the session file, cached and used at once
 * to fetch the account state. Disconnecting removes the file, the cached token and the pending
 * login in turn.
 */
#include "online/cloud_login.h"

#include <mutex>
#include <optional>

#include "base/analytics.h"
#include "base/env.h"
#include "base/hash.h"
#include "base/json_fields.h"
#include "base/uuid.h"
#include "online/cloud_address.h"
#include "online/cloud_credentials.h"
#include "online/cloud_request.h"
#include "online/login_session_files.h"
#include "online/uuid_check.h"

namespace vantrel::online {

namespace {

struct PendingLogin {
    std::string request_id;
    std::string verifier;
    std::string origin;
};

// Holds the process's one login in progress. Callers take copies under the mutex, so no lock is
// held while a coroutine waits for the service.
struct PendingLoginSlot {
    std::mutex mutex;
    std::optional<PendingLogin> login;
};

PendingLoginSlot& pending_login_slot() {
    static PendingLoginSlot slot;
    return slot;
}

std::optional<PendingLogin> copy_pending_login() {
    PendingLoginSlot& slot = pending_login_slot();
    const std::lock_guard lock(slot.mutex);
    return slot.login;
}

void set_pending_login(std::optional<PendingLogin> login) {
    PendingLoginSlot& slot = pending_login_slot();
    const std::lock_guard lock(slot.mutex);
    slot.login = std::move(login);
}

// Ends the login that a poll completed, not one started since.
void clear_pending_login(const std::string& request_id) {
    PendingLoginSlot& slot = pending_login_slot();
    const std::lock_guard lock(slot.mutex);
    if (slot.login && slot.login->request_id == request_id) slot.login.reset();
}

std::string without_hyphens(std::string uuid) {
    std::erase(uuid, '-');
    return uuid;
}

Json disconnected_state(const std::string& origin) {
    Json state = Json::object();
    state["url"] = origin;
    state["connected"] = false;
    return state;
}

Json copy_or_null(const Json& data, std::string_view key) {
    const Json* member = json_member(data, key);
    return member ? *member : Json();
}

}  // namespace

Error make_login_save_failed_error(const Error& cause) {
    return Error("官网授权已通过，但无法保存登录状态，请重试：" + cause.message());
}

Task<Result<Json>> start_cloud_login(std::string ui_locale) {
    const std::string origin = CO_TRY(resolve_cloud_base_url());
    // new_uuid_v4 draws from the system's entropy source.
    const std::string verifier = without_hyphens(new_uuid_v4()) + without_hyphens(new_uuid_v4());
    Json body = Json::object();
    body["action"] = "start";
    // Each UUID gives 32 hex digits without hyphens, so the verifier has 64. Only its hash is sent
    // here; the verifier itself follows in the exchange.
    body["challenge"] = sha256_hex(verifier);
    auto answered = co_await send_cloud_request(std::move(body), origin, "/api/desktop", CloudToken::none);
    const Json data = CO_TRY(std::move(answered));
    const std::string request_id(CO_TRY(require_string_field(data, "requestId")));
    // The id goes into the page address unescaped, so anything but a UUID is refused first.
    CO_TRY(require_uuid(request_id));
    // Set only after the answer is checked: a failed start leaves an earlier pending login in
    // place.
    set_pending_login(PendingLogin{request_id, verifier, origin});
    Json answer = Json::object();
    answer["url"] = origin + (ui_locale == "zh" ? "/zh" : "") + "/desktop-connect?request=" + request_id;
    answer["code"] = copy_or_null(data, "code");
    answer["expiresAt"] = copy_or_null(data, "expiresAt");
    co_return answer;
}

Task<Result<Json>> poll_cloud_login() {
    const std::optional<PendingLogin> pending = copy_pending_login();
    if (!pending) co_return Error("请重新发起账户连接");
    const std::string origin = CO_TRY(resolve_cloud_base_url());
    // A verifier is sent only to the origin that issued its request.
    if (origin != pending->origin) co_return Error("云服务地址已改变，请重新连接");
    Json body = Json::object();
    body["action"] = "exchange";
    body["requestId"] = pending->request_id;
    body["verifier"] = pending->verifier;
    auto answered = co_await send_cloud_request(std::move(body), origin, "/api/desktop", CloudToken::none);
    const Json data = CO_TRY(std::move(answered));
    if (is_true_member(data, "pending")) co_return Json{{"pending", true}};
    const std::string token(CO_TRY(require_string_field(data, "token")));
    // Saving checks the token first, so a token that is empty, too long or
    // would break its header line is refused with the login's own context.
    if (auto saved = save_login_session(locate_account_sessions_dir(), pending->origin, token); !saved.ok())
        co_return make_login_save_failed_error(saved.error());
    // The file comes before the cache: when saving fails, the cache is untouched and the login
    // stays pending, so a later poll sends the exchange again.
    CO_TRY(cache_login_token(pending->origin, token));
    clear_pending_login(pending->request_id);
    clear_analytics_queue();
    co_return co_await cloudAccount();
}

Task<Result<Json>> disconnect_cloud_account() {
    clear_analytics_queue();
    const std::string origin = CO_TRY(resolve_cloud_base_url());
    // With no token, or a stored login that cannot be read, the service is not asked and only the
    // local state is cleared. When the request to the service fails, the file, cache and pending
    // login stay as they were.
    if (require_cloud_token(origin).ok()) {
        Json body = Json::object();
        body["action"] = "disconnect";
        auto answered = co_await send_cloud_request(std::move(body), origin, "/api/generation", CloudToken::required);
        CO_TRY(std::move(answered));
    }
    CO_TRY(remove_login_session(locate_account_sessions_dir(), origin));
    CO_TRY(cache_login_token(origin, std::nullopt));
    set_pending_login(std::nullopt);
    co_return disconnected_state(origin);
}

Task<Result<Json>> refresh_cloud_login() {
    const std::string origin = CO_TRY(resolve_cloud_base_url());
    const auto environment_token = env_var("VANTREL_CLOUD_TOKEN");
    // An environment token takes precedence, so the file is not read then; an empty variable
    // counts as unset.
    if (!environment_token || environment_token->empty()) CO_TRY(load_cached_login_session(origin));
    co_return co_await cloudAccount();
}

Task<Result<Json>> cloudAccount() {
    const std::string origin = CO_TRY(resolve_cloud_base_url());
    const auto token = resolve_login_token(origin);
    // A failure to read the token looks the same as no token here: the answer is disconnected, not
    // an error.
    if (!token.ok() || !token.value()) co_return disconnected_state(origin);
    Json body = Json::object();
    body["action"] = "account";
    auto answered = co_await send_cloud_request(std::move(body), origin, "/api/generation", CloudToken::required);
    Json data = CO_TRY(std::move(answered));
    // Account data that is not an object reads as an empty one.
    if (!data.is_object()) data = Json::object();
    // Written last, so these replace members of the same name in the service's data.
    data["url"] = origin;
    data["connected"] = true;
    co_return data;
}

}  // namespace vantrel::online
