#pragma once
// The maker's cloud service as a stand-in on the HTTPS stand-in: the answer
// envelope {code, message, data} and the service's actions with their state.
// Browser logins stay pending until the test approves them; an approved
// login hands out a token of a new account. The catalogue of hosted models
// is the test's. Generation tasks are kept by request key ("create" twice
// with one key answers one task) and stay "processing" until the test
// finishes them; their outputs are served by GET. Every request is in the
// server's log, Authorization headers included.
//
//   testing::HttpsStandIn server({"cloud.vantrel.test"});
//   testing::CloudStandIn cloud(server, "cloud.vantrel.test");
//   const testing::StandInSeams seams(server);
//   ... start a login, poll ...
//   cloud.approve_logins();
//
// An action the stand-in does not know answers code 400; a test adds or
// replaces one with `on_action`. Analytics uploads ("/api/analytics", whose
// bodies name no action: script them as action "") accept every event.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/support/https_stand_in.h"

namespace vantrel::testing {

// {"code": 0, "message": "ok", "data": data}
StandInAnswer cloud_success(Json data);
// A refusal with the given code and message, status 200 unless told.
StandInAnswer cloud_refusal(int code, std::string message, int status = 200);

class CloudStandIn {
public:
    // What an action sees: the request, its parsed body, and the account of
    // its bearer token when it carries a live one.
    struct ActionCall {
        const StandInRequest& request;
        const Json& body;
        std::optional<Json> account;
    };
    using Action = std::function<StandInAnswer(const ActionCall&)>;

    CloudStandIn(HttpsStandIn& server, std::string host);
    ~CloudStandIn();
    CloudStandIn(const CloudStandIn&) = delete;
    CloudStandIn& operator=(const CloudStandIn&) = delete;

    const std::string& host() const;
    // "https://" + host
    std::string origin() const;

    // Approves every pending login; with `automatically`, also every later one.
    void approve_logins(bool automatically = false);
    // The request ids of "start", oldest first.
    std::vector<std::string> login_request_ids() const;
    // An account reachable with the returned token.
    std::string add_account(Json account);
    // While set, a bearer token the stand-in never issued opens an account of
    // its own on first use (for tokens given in VANTREL_CLOUD_TOKEN).
    void accept_any_token(bool accept);
    // Tokens that a "disconnect" ended.
    std::vector<std::string> disconnected_tokens() const;
    // The data of "/api/agent/models".
    void set_agent_models(Json catalogue);

    // Called with every request to the cloud's paths as it arrives.
    void set_request_observer(std::function<void(const StandInRequest&)> observer);

    // Generation: the task made for a request key (null when none), and
    // changes to a task's members as the service would make them.
    struct Output {
        std::string extension;  // "png", "mp4", "mp3"; empty: an entry without one
        std::string bytes;
    };
    Json task_for_key(const std::string& request_key) const;
    void update_task(const std::string& task_id, Json members);
    // Status "success" with these outputs, served at "?id=<task>&index=<i>".
    void succeed_task(const std::string& task_id, std::vector<Output> outputs);
    // While set, "create" makes (or finds) the task but its answer is lost:
    // status 502 with an HTML page.
    void lose_create_answers(bool lose);
    // The PNG bytes of every "reference" upload, oldest first.
    std::vector<std::string> reference_uploads() const;

    // Scripts an action of a path ("/api/desktop", "/api/generation").
    void on_action(std::string path, std::string action, Action handler);
    // Serves a path of the cloud host outside the action envelope (any
    // method); the handler sees the call as an action does.
    void route(std::string path, Action handler);

    // The requests that reached this host, oldest first.
    std::vector<StandInRequest> requests() const;
    // Their parsed bodies (null for a body that is not JSON).
    std::vector<Json> bodies() const;
    // Their Authorization headers.
    std::vector<std::optional<std::string>> authorizations() const;

private:
    struct State;
    HttpsStandIn& server_;
    std::shared_ptr<State> state_;
};

}  // namespace vantrel::testing
