// A scenario-driven ACP agent for tests: it answers the client's requests
// the way the scenario in FAKE_ACP_SCENARIO (inline JSON, or a file path)
// says, logs what it receives to FAKE_ACP_LOG, and exits at end of input.
//
// Scenario members, all optional:
//   "initialize", "session/new", "session/load", "session/set_config_option",
//   "session/prompt", "session/delete": the steps of that method. A step is a list of actions;
//     a list of lists gives one step per call, the last one repeated.
//   "configOptions": the options session/new and session/load report, and
//     that session/set_config_option changes.
//   "sessionId": what session/new answers (default "fake-session").
//   "refuseValues": values that session/set_config_option answers with an
//     error, whatever its step says (a choice the agent no longer takes).
//   "onCancel": "cancelled" (default) answers a cancelled prompt with that
//     stop reason; "silent" leaves it unanswered.
//   "helper": [program, argument...]: started at once in the agent's process
//     group with its streams on the null device, as an agent starts a tool
//     server; its pid is logged as {"spawned": pid}.
//   "wrapper": true: this process only wraps the agent, as a Node launcher
//     wraps an adapter's binary: it starts this program again below it on
//     its own streams and waits for it; SIGTERM ends the wrapper at once,
//     while the agent below ignores SIGTERM.
// Actions (one object each):
//   {"result": v} / {"error": e}: the answer; "id" replaces the request's id,
//     "idAs": "string" sends it as text. {"noAnswer": true}: none at all.
//     Without an answer action a step ends with the method's usual answer.
//   {"update": u}: a session/update ("sessionId" to name another session).
//   {"permission": {"toolCall", "options"}, "ids": [...], "wait": bool}:
//     one session/request_permission per id, sent together.
//   {"request": {"method", "params"}, "id": x, "wait": bool}: any request.
//   {"raw": "text"}: bytes as they are. {"paddedLine": n}: a notification
//     line of exactly n bytes with its line feed.
//   {"stderr": "text"}, {"sleepMs": n}, {"deafMs": n} (sleeps reading
//     nothing), {"exit": code}.
//   {"mcpTool": name, "arguments": {...}, "toolCallId": id}: calls the tool
//     through the first MCP entry, reported as tool_call and
//     tool_call_update with the MCP result as "rawOutput". With
//     "followJob": tool, the job the call answered is then asked for with
//     that tool ({"jobId"}) until it no longer runs, the way an agent keeps
//     its tool server alive for a job; the last answer is the output.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/env.h"
#include "base/files.h"
#include "base/json.h"
#include "base/json_fields.h"
#include "tests/agent/fake_acp_agent/agent_io.h"
#include "tests/agent/fake_acp_agent/mcp_entry.h"

extern char** environ;

namespace vantrel::fake_acp {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

Json load_scenario() {
    const auto value = env_var("FAKE_ACP_SCENARIO");
    if (!value || value->empty()) return Json::object();
    std::string text = *value;
    if (text.front() != '{') {
        auto read = read_file_bytes(std::filesystem::path(text));
        text = read.ok() ? *read : "{}";
    }
    auto parsed = parse_json(text);
    return parsed.ok() && parsed->is_object() ? *parsed : Json::object();
}

void log_start(int argc, char** argv) {
    Json args = Json::array();
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    Json env = Json::object();
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = text.substr(0, equals);
        if (name.rfind("VANTREL_", 0) == 0 || name == "PATH" || name == "CODEX_PATH") env[name] = text.substr(equals + 1);
    }
    log_record(Json{{"argv", args}, {"cwd", std::filesystem::current_path().string()}, {"env", env}});
}

constexpr const char* kWrappedVariable = "FAKE_ACP_WRAPPED";

// Starts `argv` in this process's group with the given streams; its pid.
pid_t start_below(std::vector<std::string> argv, bool null_streams) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (null_streams) {
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> pointers;
    for (std::string& word : argv) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void start_helper(const Json& scenario) {
    const Json* helper = json_member(scenario, "helper");
    if (!helper || !helper->is_array() || helper->empty()) return;
    std::vector<std::string> argv;
    for (const Json& word : *helper) argv.push_back(word.get<std::string>());
    log_record(Json{{"spawned", start_below(std::move(argv), true)}});
}

// The wrapper's whole life: the agent below, then its exit code.
int wrap_agent(char** argv) {
    ::setenv(kWrappedVariable, "1", 1);
    std::vector<std::string> words{"/proc/self/exe"};
    for (char** word = argv + 1; *word; ++word) words.emplace_back(*word);
    const pid_t agent = start_below(std::move(words), false);
    if (agent < 0) return 127;
    int status = 0;
    while (::waitpid(agent, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Player {
public:
    explicit Player(Json scenario) : scenario_(std::move(scenario)) {
        session_id_ = scenario_.value("sessionId", std::string("fake-session"));
        if (const Json* options = json_member(scenario_, "configOptions")) options_ = *options;
    }

    // The exit code: the scenario's, or 0 at end of input.
    int run() {
        for (;;) {
            while (auto message = inbox_.next_message()) {
                serve(*message);
                if (exit_code_) return *exit_code_;
            }
            if (inbox_.ended()) return 0;
            inbox_.pump(milliseconds(1000));
        }
    }

private:
    void serve(const Json& message) {
        const Json* id = json_member(message, "id");
        if (!id) return;  // a notification: nothing to answer
        const std::string method = message.value("method", std::string());
        request_id_ = *id;
        params_ = member_or_null(message, "params");
        if (method == "initialize" || method == "session/new" || method == "session/load" ||
            method == "session/set_config_option" || method == "session/prompt" || method == "session/delete") {
            if (method == "session/new" || method == "session/load") remember_mcp_servers();
            if (method == "session/load") {
                if (const std::string* loaded = json_string_member(params_, "sessionId")) session_id_ = *loaded;
            }
            play(method);
            return;
        }
        write_message(Json{{"jsonrpc", "2.0"}, {"id", *id}, {"error", {{"code", -32601}, {"message", "Method not found"}}}});
    }

    void remember_mcp_servers() {
        const Json* servers = json_member(params_, "mcpServers");
        if (servers && servers->is_array() && !servers->empty()) mcp_server_ = (*servers)[0];
    }

    const Json& step_of(const std::string& method) {
        static const Json empty = Json::array();
        const Json* steps = json_member(scenario_, method);
        const std::size_t call = calls_[method]++;
        if (!steps || !steps->is_array()) return empty;
        if (steps->empty() || !(*steps)[0].is_array()) return *steps;
        return (*steps)[std::min(call, steps->size() - 1)];
    }

    void play(const std::string& method) {
        const bool prompt = method == "session/prompt";
        answered_ = false;
        if (method == "session/set_config_option" && refused_value(member_or_null(params_, "value")))
            return answer(Json{{"error", {{"code", -32602}, {"message", "Invalid value"}}}});
        for (const Json& action : step_of(method)) {
            if (prompt && cancelled()) return;
            perform(action);
            if (exit_code_) return;
        }
        if (prompt && cancelled()) return;
        if (!answered_) answer(Json{{"result", usual_answer(method)}});
    }

    bool refused_value(const Json& value) const {
        const Json* refused = json_member(scenario_, "refuseValues");
        return refused && refused->is_array() && std::find(refused->begin(), refused->end(), value) != refused->end();
    }

    bool cancelled() {
        if (!inbox_.cancel_requested) return false;
        if (!answered_ && scenario_.value("onCancel", std::string("cancelled")) == "cancelled")
            answer(Json{{"result", {{"stopReason", "cancelled"}}}});
        answered_ = true;
        return true;
    }

    Json usual_answer(const std::string& method) {
        if (method == "initialize")
            return Json{{"protocolVersion", 1}, {"agentCapabilities", {{"loadSession", false}}}, {"authMethods", Json::array()}};
        if (method == "session/new") return with_options(Json{{"sessionId", scenario_.value("sessionId", std::string("fake-session"))}});
        if (method == "session/load") return with_options(Json::object());
        if (method == "session/set_config_option") {
            set_option(params_.value("configId", std::string()), member_or_null(params_, "value"));
            return Json{{"configOptions", options_}};
        }
        if (method == "session/delete") return Json::object();
        return Json{{"stopReason", "end_turn"}};
    }

    Json with_options(Json answer) {
        if (!options_.is_null()) answer["configOptions"] = options_;
        return answer;
    }

    void set_option(const std::string& id, const Json& value) {
        if (!options_.is_array()) return;
        for (Json& option : options_)
            if (option.value("id", std::string()) == id) option["currentValue"] = value;
    }

    void answer(const Json& action) {
        answered_ = true;
        Json id = action.contains("id") ? action["id"] : request_id_;
        if (action.value("idAs", std::string()) == "string") id = to_compact_json(id);
        Json message = {{"jsonrpc", "2.0"}, {"id", id}};
        if (action.contains("error")) {
            message["error"] = action["error"];
        } else {
            message["result"] = action["result"];
            if (const std::string* started = json_string_member(action["result"], "sessionId")) session_id_ = *started;
        }
        write_message(message);
    }

    void perform(const Json& action) {
        if (action.contains("result") || action.contains("error")) return answer(action);
        if (action.contains("noAnswer")) {
            answered_ = true;
            return;
        }
        if (action.contains("update")) {
            const std::string session = action.value("sessionId", session_id_);
            return notify("session/update", Json{{"sessionId", session}, {"update", action["update"]}});
        }
        if (action.contains("permission")) return ask_permissions(action);
        if (action.contains("request")) {
            const Json& request = action["request"];
            const Json id = action.value("id", Json(next_own_id()));
            write_message(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", request["method"]},
                               {"params", member_or_null(request, "params")}});
            if (action.value("wait", false)) wait_for_responses(Json::array({id}));
            return;
        }
        if (const std::string* raw = json_string_member(action, "raw")) return write_all(STDOUT_FILENO, *raw);
        if (action.contains("paddedLine")) return write_all(STDOUT_FILENO, padded_line(action["paddedLine"].get<std::size_t>()));
        if (const std::string* text = json_string_member(action, "stderr")) return write_all(STDERR_FILENO, *text);
        if (action.contains("sleepMs")) return sleep_reading(milliseconds(action["sleepMs"].get<std::int64_t>()));
        if (action.contains("deafMs")) return std::this_thread::sleep_for(milliseconds(action["deafMs"].get<std::int64_t>()));
        if (action.contains("exit")) {
            exit_code_ = action["exit"].get<int>();
            return;
        }
        if (action.contains("mcpTool")) return call_mcp_tool(action);
    }

    void notify(const char* method, Json params) {
        write_message(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }

    std::uint64_t next_own_id() { return ++own_ids_; }

    void ask_permissions(const Json& action) {
        const Json& permission = action["permission"];
        Json options = permission.contains("options")
                           ? permission["options"]
                           : Json::array({{{"optionId", "allow"}, {"name", "Allow"}, {"kind", "allow_once"}},
                                          {{"optionId", "reject"}, {"name", "Reject"}, {"kind", "reject_once"}}});
        Json ids = action.contains("ids") ? action["ids"] : Json::array({next_own_id()});
        const std::string session = action.value("sessionId", session_id_);
        for (const Json& id : ids) {
            Json params = {{"sessionId", session}, {"toolCall", member_or_null(permission, "toolCall")}, {"options", options}};
            write_message(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "session/request_permission"}, {"params", params}});
        }
        if (action.value("wait", true)) wait_for_responses(ids);
    }

    // Until every id got its response, the prompt is cancelled or input ends.
    void wait_for_responses(const Json& ids) {
        std::size_t missing = ids.size();
        std::vector<bool> seen(ids.size(), false);
        while (missing > 0) {
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (!seen[i] && inbox_.take_response(ids[i])) {
                    seen[i] = true;
                    --missing;
                }
            if (missing == 0 || inbox_.cancel_requested) return;
            if (!inbox_.pump(milliseconds(50)) && inbox_.ended()) return;
        }
    }

    void sleep_reading(milliseconds duration) {
        const auto until = Clock::now() + duration;
        while (Clock::now() < until && !inbox_.cancel_requested) {
            const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
            if (!inbox_.pump(std::max(left, milliseconds(1)))) std::this_thread::sleep_for(std::max(left, milliseconds(0)));
        }
    }

    static std::string padded_line(std::size_t bytes) {
        const std::string head = R"({"jsonrpc":"2.0","method":"fake/padding","params":{"pad":")";
        const std::string tail = "\"}}\n";
        const std::size_t fill = bytes > head.size() + tail.size() ? bytes - head.size() - tail.size() : 0;
        return head + std::string(fill, 'x') + tail;
    }

    void call_mcp_tool(const Json& action) {
        const Json name = action["mcpTool"];
        const Json arguments = action.value("arguments", Json::object());
        const std::string tool_call_id = action.value("toolCallId", "tool-" + std::to_string(next_own_id()));
        Json started = {{"sessionUpdate", "tool_call"}, {"toolCallId", tool_call_id}, {"title", name},
                        {"kind", "other"}, {"status", "in_progress"}, {"rawInput", arguments},
                        {"_meta", {{"ai.vantrel/toolName", name}}}};
        notify("session/update", Json{{"sessionId", session_id_}, {"update", started}});
        Result<Json> output = Error("no MCP entry");
        if (!mcp_ && !mcp_server_.is_null()) {
            auto entry = McpEntry::start(mcp_server_);
            if (entry.ok()) mcp_ = std::move(*entry);
            else output = std::move(entry).error();
        }
        if (mcp_) output = mcp_->call_tool(name, arguments);
        if (const std::string* follow = json_string_member(action, "followJob"); follow && output.ok())
            output = follow_job(*follow, *output);
        const bool failed = !output.ok() || output->value("isError", false);
        Json finished = {{"sessionUpdate", "tool_call_update"}, {"toolCallId", tool_call_id},
                         {"status", failed ? "failed" : "completed"},
                         {"rawOutput", output.ok() ? *output : Json{{"error", output.error().message()}}}};
        notify("session/update", Json{{"sessionId", session_id_}, {"update", finished}});
    }

    // The value a tool answered, from its structured content or its text.
    static Json tool_value(const Json& output) {
        const Json& structured = member_or_null(member_or_null(output, "structuredContent"), "result");
        if (!structured.is_null()) return structured;
        const Json& content = member_or_null(output, "content");
        if (!content.is_array() || content.empty()) return nullptr;
        const std::string* text = json_string_member(content[0], "text");
        auto parsed = text ? parse_json(*text) : Result<Json>(Error("no text"));
        return parsed.ok() ? *parsed : Json();
    }

    Result<Json> follow_job(const std::string& tool, Json output) {
        const auto until = Clock::now() + std::chrono::seconds(120);
        for (;;) {
            const Json job = tool_value(output);
            const std::string* id = json_string_member(job, "id");
            if (!id || !string_member_equals(job, "status", "running") || Clock::now() >= until) return output;
            std::this_thread::sleep_for(milliseconds(100));
            output = TRY(mcp_->call_tool(tool, Json{{"jobId", *id}}));
        }
    }

    Json scenario_;
    Inbox inbox_;
    std::string session_id_;
    Json options_;
    Json request_id_;
    Json params_;
    Json mcp_server_;
    std::unique_ptr<McpEntry> mcp_;
    std::map<std::string, std::size_t> calls_;
    std::uint64_t own_ids_ = 1000;
    bool answered_ = false;
    std::optional<int> exit_code_;
};

}  // namespace
}  // namespace vantrel::fake_acp

int main(int argc, char** argv) {
    using namespace vantrel::fake_acp;
    log_start(argc, argv);
    vantrel::Json scenario = load_scenario();
    if (!vantrel::env_var(kWrappedVariable)) {
        if (scenario.value("wrapper", false)) return wrap_agent(argv);
    } else {
        std::signal(SIGTERM, SIG_IGN);
    }
    start_helper(scenario);
    Player player(std::move(scenario));
    return player.run();
}
