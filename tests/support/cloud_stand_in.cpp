#include "tests/support/cloud_stand_in.h"

#include <map>
#include <mutex>

#include "base/base64.h"
#include "base/hash.h"
#include "base/json_fields.h"
#include "base/time.h"
#include "base/uuid.h"

namespace vantrel::testing {

namespace {

constexpr const char* kDesktop = "/api/desktop";
constexpr const char* kGeneration = "/api/generation";
constexpr const char* kAgentModels = "/api/agent/models";
constexpr const char* kAnalytics = "/api/analytics";

// A body that does not parse becomes null instead of an error, so a request with an unreadable
// body still reaches the dispatch and any scripted handler.
Json parsed_body(const std::string& body) {
    auto parsed = parse_json(body);
    return parsed.ok() ? std::move(parsed).value() : Json();
}

// A missing text becomes an empty one, so callers need no separate test for presence: a missing
// challenge simply fails the length check in start.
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

// The code goes into the envelope and the status onto the HTTP answer. With the default status,
// code 404 travels in an HTTP 200 answer; passing 401 for both makes the HTTP layer report the
// refusal too.
StandInAnswer cloud_refusal(int code, std::string message, int status) {
    Json envelope = Json::object();
    envelope["code"] = code;
    envelope["message"] = std::move(message);
    envelope["data"] = nullptr;
    return {.status = status, .headers = {{"Content-Type", "application/json"}}, .body = to_compact_json(envelope)};
}

// The mutex guards all members except the host, which is set before any route exists. Methods
// ending in _locked, and created, expect the caller to hold it. The mutex is not recursive, so
// methods that lock it themselves, such as account_of, must be called without it.
struct CloudStandIn::State {
    std::string host;
    mutable std::mutex mutex;

    struct Login {
        std::string request_id;
        // The SHA-256 of the client's verifier in hex, compared when the login is exchanged.
        std::string challenge;
        bool approved = false;
        std::optional<std::string> token;  // handed out once exchanged
    };
    std::vector<Login> logins;
    bool approve_automatically = false;
    bool any_token = false;
    std::map<std::string, Json> accounts;  // by token
    std::vector<std::string> disconnected;
    Json catalogue = Json::object();
    // Keyed by path and action name; requests whose action is missing are looked up under "".
    std::map<std::pair<std::string, std::string>, Action> actions;
    std::function<void(const StandInRequest&)> observer;
    int next_account = 1;

    struct Task {
        Json record;  // what "get" answers
        // The id of the creating account, copied at creation; it decides which tasks list, get and
        // lookup show.
        Json user_id;
        std::string request_key;
        std::vector<Output> outputs;
    };
    std::vector<Task> tasks;
    std::vector<std::string> references;
    bool lose_create = false;

    // The task is already stored when this runs, so a lost answer leaves it to be found by
    // "lookup" or by a repeated "create" with the same key.
    StandInAnswer created(const Json& record) {
        if (lose_create) return {.status = 502, .body = "<html>bad gateway</html>"};
        return cloud_success(record);
    }

    // The pointer is good only while the mutex stays held, since a new task can make the vector
    // move its elements.
    Task* find_task_locked(const std::string& id) {
        for (Task& task : tasks)
            if (task.record["id"] == id) return &task;
        return nullptr;
    }

    std::string open_account_locked(Json account) {
        const std::string token = "token-" + new_uuid_v4();
        // An id given by the test is kept, but the counter advances either way: if the first
        // account brings its own id, a second one without an id becomes "user-2".
        if (!json_member(account, "id")) account["id"] = "user-" + std::to_string(next_account);
        ++next_account;
        accounts[token] = std::move(account);
        return token;
    }

    // Returns a copy of the account, so the caller can read it after the lock is gone even if a
    // disconnect erases the original.
    std::optional<Json> account_of(const StandInRequest& request) {
        const auto authorization = request.header("authorization");
        if (!authorization || !authorization->starts_with("Bearer ")) return std::nullopt;
        // "Bearer " is 7 characters long.
        const std::string token = authorization->substr(7);
        const std::lock_guard lock(mutex);
        auto found = accounts.find(token);
        if (found == accounts.end()) {
            // An empty token is refused even while unknown tokens are accepted.
            if (!any_token || token.empty()) return std::nullopt;
            Json account = Json::object();
            account["id"] = "user-" + std::to_string(next_account++);
            account["name"] = "Stand-in user";
            // Stored under the presented token, so later requests with it find the same account
            // and id.
            found = accounts.emplace(token, std::move(account)).first;
        }
        return found->second;
    }

    StandInAnswer start(const Json& body) {
        const std::string challenge = text_member(body, "challenge");
        // A SHA-256 digest is 32 bytes, or 64 hex characters; only the length is checked here.
        if (challenge.size() != 64) return cloud_refusal(400, "challenge missing");
        const std::lock_guard lock(mutex);
        // With automatic approval on, the login starts out approved and its first exchange already
        // yields a token.
        Login login{new_uuid_v4(), challenge, approve_automatically, std::nullopt};
        logins.push_back(login);
        Json data = Json::object();
        data["requestId"] = login.request_id;
        data["code"] = "VT-" + login.request_id.substr(0, 4);
        // Milliseconds are cut to whole seconds and 600 are added, so the stated expiry is about
        // ten minutes ahead.
        data["expiresAt"] = format_rfc3339_millis(unix_time_millis() / 1000 + 600, 0);
        return cloud_success(std::move(data));
    }

    StandInAnswer exchange(const Json& body) {
        const std::string request_id = text_member(body, "requestId");
        const std::string verifier = text_member(body, "verifier");
        const std::lock_guard lock(mutex);
        for (Login& login : logins) {
            if (login.request_id != request_id) continue;
            // The verifier is checked before the approval, so a wrong one is refused even while
            // the login is still pending.
            if (sha256_hex(verifier) != login.challenge) return cloud_refusal(403, "verifier does not match");
            if (!login.approved) return cloud_success(Json{{"pending", true}});
            // The account is opened on the first approved exchange and its token kept in the
            // login, so polling again returns the same token and opens no second account.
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
        // An account is set only when account_of found a "Bearer " header, so the header can be
        // dereferenced and cut without another check.
        const std::string token = call.request.header("authorization")->substr(7);
        const std::lock_guard lock(mutex);
        // Later requests with this token carry no account, unless unknown tokens are accepted:
        // then it opens a fresh one.
        accounts.erase(token);
        disconnected.push_back(token);
        return cloud_success(nullptr);
    }

    StandInAnswer models(const Json& body) {
        const std::string type = text_member(body, "mediaType");
        Json data = Json::object();
        data["mediaType"] = type;
        // The id follows the media type: "image" gives "flux-schnell", while "video" gives
        // "video-standard".
        data["models"] =
            Json::array({Json{{"id", type == "image" ? "flux-schnell" : type + "-standard"}, {"costUnits", 4}}});
        return cloud_success(std::move(data));
    }

    StandInAnswer create(const ActionCall& call) {
        if (!call.account) return cloud_refusal(401, "not logged in", 401);
        const std::string key = text_member(call.body, "requestKey");
        // The search for the key and the insertion share one lock, so two simultaneous creates
        // with one key still make a single task.
        const std::lock_guard lock(mutex);
        for (const Task& task : tasks)
            if (task.request_key == key) return created(task.record);
        const Json& input = member_or_null(call.body, "input");
        Json record = Json::object();
        // Derived from the request key, so the same key gives the same id in every run: "gen-" and
        // the first 40 hex digits of its hash.
        record["id"] = "gen-" + sha256_hex(key).substr(0, 40);
        record["status"] = "processing";
        // Without a media type in the input the task counts as an image.
        record["mediaType"] = input.is_object() && input.contains("mediaType") ? input["mediaType"] : Json("image");
        record["modelId"] = member_or_null(input, "modelId");
        record["createdAt"] = now_rfc3339();
        // The record is copied into the task, so the local one can still be answered below.
        tasks.push_back({record, member_or_null(*call.account, "id"), key, {}});
        return created(record);
    }

    StandInAnswer task_action(const ActionCall& call, const std::string& action) {
        if (!call.account) return cloud_refusal(401, "not logged in", 401);
        const Json& user = member_or_null(*call.account, "id");
        const std::lock_guard lock(mutex);
        if (action == "list") {
            Json list = Json::array();
            for (const Task& task : tasks)
                if (task.user_id == user) list.push_back(task.record);
            return cloud_success(std::move(list));
        }
        for (const Task& task : tasks) {
            // Tasks of other accounts are passed over before any comparison, so asking for one
            // gives the same 404 as an unknown id.
            if (task.user_id != user) continue;
            if ((action == "get" && task.record["id"] == text_member(call.body, "id")) ||
                (action == "lookup" && task.request_key == text_member(call.body, "requestKey")))
                return cloud_success(task.record);
        }
        return cloud_refusal(404, "task not found");
    }

    StandInAnswer reference(const ActionCall& call) {
        if (!call.account) return cloud_refusal(401, "not logged in", 401);
        auto png = base64_decode(text_member(call.body, "png"));
        if (!png.ok()) return cloud_refusal(400, "png is not base64");
        const std::lock_guard lock(mutex);
        references.push_back(std::move(png).value());
        Json data = Json::object();
        // Counted after the insertion, so the first upload is "ref-1" and sits at index 0 of
        // reference_uploads.
        data["id"] = "ref-" + std::to_string(references.size());
        data["width"] = nullptr;
        return cloud_success(std::move(data));
    }

    // GET /api/generation?id=<task>&index=<i>: the output's bytes.
    StandInAnswer output(const StandInRequest& request) {
        // Runs before the lock below because account_of takes the same mutex. Failures here are
        // plain HTTP statuses with a text body, not envelopes.
        if (!account_of(request)) return {.status = 401, .body = "not logged in"};
        // For "/api/generation?id=gen-ab&index=1" the query is "id=gen-ab&index=1" and amp is 9,
        // so the id is the 6 characters from 3 and the index starts at 16. Without a "?" find
        // gives npos, which wraps to 0 when 1 is added: the whole target is kept and fails the
        // "id=" test.
        const std::string query = request.target.substr(request.target.find('?') + 1);
        const std::size_t amp = query.find("&index=");
        if (!query.starts_with("id=") || amp == std::string::npos) return {.status = 400, .body = "bad query"};
        const std::string id = query.substr(3, amp - 3);
        const std::size_t index = std::stoul(query.substr(amp + 7));
        const std::lock_guard lock(mutex);
        const Task* task = find_task_locked(id);
        // A task has no outputs until succeed_task supplies them, so every index answers 404
        // before that.
        if (!task || index >= task->outputs.size()) return {.status = 404, .body = "no such output"};
        return {.status = 200,
                .headers = {{"Content-Type", "application/octet-stream"}},
                .body = task->outputs[index].bytes};
    }

    // Every uploaded event is accepted.
    static StandInAnswer accept_analytics(const Json& body) {
        // Answers with the event_id of each event that has one; a body without an events array
        // gets an empty list.
        Json accepted = Json::array();
        if (const Json* events = json_member(body, "events"); events && events->is_array())
            for (const Json& event : *events)
                if (const Json* id = json_member(event, "event_id")) accepted.push_back(*id);
        return cloud_success(Json{{"accepted", std::move(accepted)}});
    }

    // The order of the checks matters: a scripted action wins over everything built in, and the
    // GET for outputs must come before the refusal of other methods.
    StandInAnswer handle(const std::string& path, const StandInRequest& request) {
        const Json body = parsed_body(request.body);
        const std::string action = path == kAgentModels ? "" : text_member(body, "action");
        // The account is looked up before the lock below, since account_of locks the same mutex.
        // With unknown tokens accepted, this lookup may itself open an account.
        const ActionCall call{request, body, account_of(request)};
        Action scripted;
        {
            const std::lock_guard lock(mutex);
            if (observer) observer(request);
            if (const auto found = actions.find({path, action}); found != actions.end()) scripted = found->second;
        }
        if (scripted) return scripted(call);
        if (path == kGeneration && request.method == "GET") return output(request);
        if (request.method != "POST") return cloud_refusal(405, "POST only", 405);
        if (path == kAnalytics) return accept_analytics(body);
        // The catalogue is answered without asking for an account, whatever the body holds.
        if (path == kAgentModels) {
            const std::lock_guard lock(mutex);
            return cloud_success(catalogue);
        }
        // The login actions take only the body, because the client has no token yet.
        if (path == kDesktop && action == "start") return start(body);
        if (path == kDesktop && action == "exchange") return exchange(body);
        if (path == kGeneration && action == "account") return account_action(call);
        if (path == kGeneration && action == "disconnect") return disconnect(call);
        if (path == kGeneration && action == "models") return models(body);
        if (path == kGeneration && action == "quote")
            return cloud_success(Json{{"costUnits", 4}, {"priceVersion", "p-1"}});
        if (path == kGeneration && action == "create") return create(call);
        if (path == kGeneration && (action == "get" || action == "lookup" || action == "list"))
            return task_action(call, action);
        if (path == kGeneration && action == "reference") return reference(call);
        return cloud_refusal(400, "unknown action");
    }
};

CloudStandIn::CloudStandIn(HttpsStandIn& server, std::string host)
    : server_(server), state_(std::make_shared<State>()) {
    // Set before the first route is registered, as handlers may run from then on and host() reads
    // it without the lock.
    state_->host = std::move(host);
    // Each handler captures its own copy of the path, which outlasts the loop variable.
    for (const std::string path : {kDesktop, kGeneration, kAgentModels}) {
        // The server may outlive this object; the routes keep the state alive.
        server_.route(state_->host, path,
                      [state = state_, path](const StandInRequest& request) { return state->handle(path, request); });
    }
    server_.route(state_->host, kAnalytics,
                  [state = state_](const StandInRequest& request) { return state->handle(kAnalytics, request); });
}

CloudStandIn::~CloudStandIn() = default;

const std::string& CloudStandIn::host() const { return state_->host; }

std::string CloudStandIn::origin() const { return "https://" + state_->host; }

void CloudStandIn::approve_logins(bool automatically) {
    const std::lock_guard lock(state_->mutex);
    for (State::Login& login : state_->logins) login.approved = true;
    // Passing false does not switch off automatic approval that an earlier call turned on.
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

void CloudStandIn::accept_any_token(bool accept) {
    const std::lock_guard lock(state_->mutex);
    state_->any_token = accept;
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
    // The new observer replaces the previous one; an empty function ends the observing.
    state_->observer = std::move(observer);
}

Json CloudStandIn::task_for_key(const std::string& request_key) const {
    const std::lock_guard lock(state_->mutex);
    // The answer is a copy of the record, so later updates to the task do not show in it.
    for (const State::Task& task : state_->tasks)
        if (task.request_key == request_key) return task.record;
    return Json();
}

void CloudStandIn::update_task(const std::string& task_id, Json members) {
    const std::lock_guard lock(state_->mutex);
    // Members are added or replaced one by one and the rest of the record stays; an unknown task
    // id changes nothing.
    if (State::Task* task = state_->find_task_locked(task_id))
        for (auto& [key, value] : members.items()) task->record[key] = value;
}

void CloudStandIn::succeed_task(const std::string& task_id, std::vector<Output> outputs) {
    const std::lock_guard lock(state_->mutex);
    State::Task* task = state_->find_task_locked(task_id);
    if (!task) return;
    Json entries = Json::array();
    // One entry is made per output, an empty object when there is no extension, so entry i in the
    // record describes the bytes served at index i.
    for (const Output& output : outputs)
        entries.push_back(output.extension.empty() ? Json::object() : Json{{"extension", output.extension}});
    task->record["status"] = "success";
    task->record["outputs"] = std::move(entries);
    task->outputs = std::move(outputs);
}

void CloudStandIn::lose_create_answers(bool lose) {
    const std::lock_guard lock(state_->mutex);
    state_->lose_create = lose;
}

std::vector<std::string> CloudStandIn::reference_uploads() const {
    const std::lock_guard lock(state_->mutex);
    return state_->references;
}

void CloudStandIn::on_action(std::string path, std::string action, Action handler) {
    const std::lock_guard lock(state_->mutex);
    // A later script for the same path and action replaces the earlier one. An empty handler
    // brings the built-in answer back, since handle calls a script only when it holds a function.
    state_->actions[{std::move(path), std::move(action)}] = std::move(handler);
}

void CloudStandIn::route(std::string path, Action handler) {
    // Requests to this path bypass handle, so actions scripted with on_action and the method check
    // do not apply. The closure shares the state and can therefore outlive this object.
    server_.route(state_->host, std::move(path),
                  [state = state_, handler = std::move(handler)](const StandInRequest& request) {
                      const Json body = parsed_body(request.body);
                      // The call refers to the request and to the local body, so a handler that
                      // needs either after it returns must copy it.
                      const ActionCall call{request, body, state->account_of(request)};
                      {
                          const std::lock_guard lock(state->mutex);
                          if (state->observer) state->observer(request);
                      }
                      return handler(call);
                  });
}

std::vector<StandInRequest> CloudStandIn::requests() const {
    std::vector<StandInRequest> mine;
    // The server's log can hold requests for other hosts as well, so only those naming this host
    // are kept.
    for (StandInRequest& request : server_.requests())
        if (request.host == state_->host) mine.push_back(std::move(request));
    return mine;
}

std::vector<Json> CloudStandIn::bodies() const {
    std::vector<Json> parsed;
    // Keeps one entry per request, null ones included, so an index here matches the same index in
    // requests() and authorizations() as long as no new request arrives between the calls.
    for (const StandInRequest& request : requests()) parsed.push_back(parsed_body(request.body));
    return parsed;
}

std::vector<std::optional<std::string>> CloudStandIn::authorizations() const {
    std::vector<std::optional<std::string>> seen;
    for (const StandInRequest& request : requests()) seen.push_back(request.header("authorization"));
    return seen;
}

}  // namespace vantrel::testing
