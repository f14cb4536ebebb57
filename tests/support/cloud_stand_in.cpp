#include "tests/support/cloud_stand_in.h"

#include <map>
#include <mutex>

#include "base/hash.h"
#include "base/time.h"
#include "base/uuid.h"

namespace vantrel::testing {

namespace {

constexpr const char* kDesktop = "/api/desktop";
constexpr const char* kGeneration = "/api/generation";
constexpr const char* kAgentModels = "/api/agent/models";

Json parsed_body(const std::string& body) {
    auto parsed = parse_json(body);
    return parsed.ok() ? std::move(parsed).value() : Json();
}

std::string text_member(const Json& object, const char* key) {
    const std::string* text = json_string_member(object, key);
    return text ? *text : std::string();
}

}  // namespace

StandInAnswer cloud_success(Json data) {
    Json envelope = Json::object();
    envelope["code"] = 0;
    envelope["message"] = "ok";
    envelope["data"] = std::move(data);
    return {.status = 200, .headers = {{"Content-Type", "application/json"}}, .body = to_compact_json(envelope)};
}

StandInAnswer cloud_refusal(int code, std::string message, int status) {
    Json envelope = Json::object();
    envelope["code"] = code;
    envelope["message"] = std::move(message);
    envelope["data"] = nullptr;
    return {.status = status, .headers = {{"Content-Type", "application/json"}}, .body = to_compact_json(envelope)};
}

struct CloudStandIn::State {
    std::string host;
    mutable std::mutex mutex;

    struct Login {
        std::string request_id;
        std::string challenge;
        bool approved = false;
        std::optional<std::string> token;  // handed out once exchanged
    };
    std::vector<Login> logins;
    bool approve_automatically = false;
    std::map<std::string, Json> accounts;  // by token
    std::vector<std::string> disconnected;
    Json catalogue = Json::object();
    std::map<std::pair<std::string, std::string>, Action> actions;
    std::function<void(const StandInRequest&)> observer;
    int next_account = 1;

    std::string open_account_locked(Json account) {
        const std::string token = "token-" + new_uuid_v4();
        if (!json_member(account, "id")) account["id"] = "user-" + std::to_string(next_account);
        ++next_account;
        accounts[token] = std::move(account);
        return token;
    }

    std::optional<Json> account_of(const StandInRequest& request) {
        const auto authorization = request.header("authorization");
        if (!authorization || !authorization->starts_with("Bearer ")) return std::nullopt;
        const std::lock_guard lock(mutex);
        const auto found = accounts.find(authorization->substr(7));
        if (found == accounts.end()) return std::nullopt;
        return found->second;
    }

    StandInAnswer start(const Json& body) {
        const std::string challenge = text_member(body, "challenge");
        if (challenge.size() != 64) return cloud_refusal(400, "challenge missing");
        const std::lock_guard lock(mutex);
        Login login{new_uuid_v4(), challenge, approve_automatically, std::nullopt};
        logins.push_back(login);
        Json data = Json::object();
        data["requestId"] = login.request_id;
        data["code"] = "VT-" + login.request_id.substr(0, 4);
        data["expiresAt"] = format_rfc3339_millis(unix_time_millis() / 1000 + 600, 0);
        return cloud_success(std::move(data));
    }

    StandInAnswer exchange(const Json& body) {
        const std::string request_id = text_member(body, "requestId");
        const std::string verifier = text_member(body, "verifier");
        const std::lock_guard lock(mutex);
        for (Login& login : logins) {
            if (login.request_id != request_id) continue;
            if (sha256_hex(verifier) != login.challenge) return cloud_refusal(403, "verifier does not match");
            if (!login.approved) return cloud_success(Json{{"pending", true}});
            if (!login.token) {
                Json account = Json::object();
                account["name"] = "Stand-in user";
                account["email"] = "user@example.test";
                account["balance"] = 100;
                login.token = open_account_locked(std::move(account));
            }
            Json data = Json::object();
            data["pending"] = false;
            data["token"] = *login.token;
            return cloud_success(std::move(data));
        }
        return cloud_refusal(404, "login request not found");
    }

    StandInAnswer account_action(const ActionCall& call) {
        if (!call.account) return cloud_refusal(401, "not logged in", 401);
        return cloud_success(*call.account);
    }

    StandInAnswer disconnect(const ActionCall& call) {
        if (!call.account) return cloud_refusal(401, "not logged in", 401);
        const std::string token = call.request.header("authorization")->substr(7);
        const std::lock_guard lock(mutex);
        accounts.erase(token);
        disconnected.push_back(token);
        return cloud_success(nullptr);
    }

    StandInAnswer handle(const std::string& path, const StandInRequest& request) {
        const Json body = parsed_body(request.body);
        const std::string action = path == kAgentModels ? "" : text_member(body, "action");
        const ActionCall call{request, body, account_of(request)};
        Action scripted;
        {
            const std::lock_guard lock(mutex);
            if (observer) observer(request);
            if (const auto found = actions.find({path, action}); found != actions.end()) scripted = found->second;
        }
        if (scripted) return scripted(call);
        if (request.method != "POST") return cloud_refusal(405, "POST only", 405);
        if (path == kAgentModels) {
            const std::lock_guard lock(mutex);
            return cloud_success(catalogue);
        }
        if (path == kDesktop && action == "start") return start(body);
        if (path == kDesktop && action == "exchange") return exchange(body);
        if (path == kGeneration && action == "account") return account_action(call);
        if (path == kGeneration && action == "disconnect") return disconnect(call);
        return cloud_refusal(400, "unknown action");
    }
};

CloudStandIn::CloudStandIn(HttpsStandIn& server, std::string host)
    : server_(server), state_(std::make_shared<State>()) {
    state_->host = std::move(host);
    for (const std::string path : {kDesktop, kGeneration, kAgentModels}) {
        // The server may outlive this object; the routes keep the state alive.
        server_.route(state_->host, path,
                      [state = state_, path](const StandInRequest& request) { return state->handle(path, request); });
    }
}

CloudStandIn::~CloudStandIn() = default;

const std::string& CloudStandIn::host() const { return state_->host; }

std::string CloudStandIn::origin() const { return "https://" + state_->host; }

void CloudStandIn::approve_logins(bool automatically) {
    const std::lock_guard lock(state_->mutex);
    for (State::Login& login : state_->logins) login.approved = true;
    if (automatically) state_->approve_automatically = true;
}

std::vector<std::string> CloudStandIn::login_request_ids() const {
    const std::lock_guard lock(state_->mutex);
    std::vector<std::string> ids;
    for (const State::Login& login : state_->logins) ids.push_back(login.request_id);
    return ids;
}

std::string CloudStandIn::add_account(Json account) {
    const std::lock_guard lock(state_->mutex);
    return state_->open_account_locked(std::move(account));
}

std::vector<std::string> CloudStandIn::disconnected_tokens() const {
    const std::lock_guard lock(state_->mutex);
    return state_->disconnected;
}

void CloudStandIn::set_agent_models(Json catalogue) {
    const std::lock_guard lock(state_->mutex);
    state_->catalogue = std::move(catalogue);
}

void CloudStandIn::set_request_observer(std::function<void(const StandInRequest&)> observer) {
    const std::lock_guard lock(state_->mutex);
    state_->observer = std::move(observer);
}

void CloudStandIn::on_action(std::string path, std::string action, Action handler) {
    const std::lock_guard lock(state_->mutex);
    state_->actions[{std::move(path), std::move(action)}] = std::move(handler);
}

std::vector<StandInRequest> CloudStandIn::requests() const {
    std::vector<StandInRequest> mine;
    for (StandInRequest& request : server_.requests())
        if (request.host == state_->host) mine.push_back(std::move(request));
    return mine;
}

std::vector<Json> CloudStandIn::bodies() const {
    std::vector<Json> parsed;
    for (const StandInRequest& request : requests()) parsed.push_back(parsed_body(request.body));
    return parsed;
}

std::vector<std::optional<std::string>> CloudStandIn::authorizations() const {
    std::vector<std::optional<std::string>> seen;
    for (const StandInRequest& request : requests()) seen.push_back(request.header("authorization"));
    return seen;
}

}  // namespace vantrel::testing
