// The desktop core without a display. Standard input carries one JSON request
// per line:
//   {"operation": name, "args": value}            a native_call from "main"
//   {"command": name, "args": object, "window": label}   any command as sent
//   {"menu": item id}                             a menu activation
//   {"windowEvent": "destroyed", "window": label} the window goes away
//   {"dialogAnswer": [path, …] or null}           how the next file dialog ends
//   {"analyticsTick": true}                       one tick of the analytics worker,
//                                                 answered once handled (it has no other)
//   {"inspect": "keychain"}                       the stock credentials held, by account
//   {"inspect": "analyticsEpoch"}                 the analytics epoch
//   {"inspect": "agentSubscriptions"}             the agent stream subscriptions,
//                                                 [{id, window, projectId}] by id
// Standard output gets one answer per request as it completes,
// {"id": n, "ok": value} or {"id": n, "error": text} (n counts requests from
// 1), and tagged lines for what the core asks of the window system:
// {"setup": …}, {"event": …}, {"menu": …}, {"restart": true}, {"dialog": …},
// {"clipboard": text}, {"opened": {kind, target}}, {"graphicRender":
// {projectId, assetId, framesPath}} (the motion renderer's hook), and
// {"agentCancel": {"cancelMarkers": […]}} with the job cancel markers present
// when the agents were told to cancel. The subsystems are the real ones,
// under VANTREL_HOME, except the keychain: stock credentials stay in memory
// unless the harness is started with "--system-keychain" (then the Secret
// Service of the session bus holds them and "keychain" answers null). The
// HTTP layer's test seams come with the environment, so a test reaches its
// stand-ins under their real host names. End of input waits for the pending
// answers and ends the process as a command-line run ends.
// With any other first argument than "--system-keychain" the harness is the
// program's command line, as the program is: the built-in agent that an agent
// turn starts from the running executable ("acp") runs as it would there.

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "agent/agent_subscription_registry.h"
#include "base/analytics.h"
#include "base/files.h"
#include "cli/process_end.h"
#include "cli/register_services.h"
#include "cli/run_application.h"
#include "desktop/analytics_worker.h"
#include "desktop/desktop_setup.h"
#include "desktop/invoke.h"
#include "desktop/menu_events.h"
#include "desktop/pending_graphic_renders.h"
#include "desktop/window_events.h"
#include "media/running_jobs.h"
#include "store/data_directory.h"
#include "tests/support/desktop/manual_analytics_ticks.h"
#include "tests/support/desktop/platform_service_fakes.h"
#include "tests/support/desktop/recording_desktop_handle.h"
#include "tests/support/online/in_memory_credential_store.h"
#include "tests/support/page_corpus.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

std::mutex output_mutex;

void print_line(const Json& line) {
    const std::lock_guard lock(output_mutex);
    (void)write_all(STDOUT_FILENO, to_compact_json(line) + "\n");
}

class PendingAnswers {
public:
    void add() {
        const std::lock_guard lock(mutex_);
        ++count_;
    }
    void done() {
        const std::lock_guard lock(mutex_);
        --count_;
        changed_.notify_all();
    }
    void wait_for_all() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return count_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

PendingAnswers pending;
const auto analytics_ticks = std::make_shared<ManualAnalyticsTicks>();

// `call` is the native_call's {operation, args}; its answers join the page's corpus.
std::shared_ptr<desktop::InvokeReply> reply_for(std::uint64_t id, Json call) {
    pending.add();
    return std::make_shared<desktop::InvokeReply>(
        [id, call = std::move(call)](Json value) {
            if (const std::string* operation = json_string_member(call, "operation"))
                record_page_answer(*operation, call.value("args", Json::object()), value);
            print_line(Json{{"id", id}, {"ok", std::move(value)}});
            pending.done();
        },
        [id](std::string message) {
            print_line(Json{{"id", id}, {"error", std::move(message)}});
            pending.done();
        });
}

Json cancel_markers() {
    Json names = Json::array();
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(store::resolve_data_directory() / "jobs", ignored))
        if (entry.path().extension() == ".cancel") names.push_back(entry.path().filename().string());
    return names;
}

std::string text_member(const Json& request, std::string_view key, std::string fallback) {
    const std::string* text = json_string_member(request, key);
    return text ? *text : std::move(fallback);
}

void invoke(std::uint64_t id, std::string command, Json args, std::string window) {
    auto reply = reply_for(id, command == "native_call" ? args : Json());
    const std::string name = command;
    if (!desktop::handle_invoke({std::move(command), std::move(args), std::move(window), reply}))
        reply->reject(desktop::unknown_command_message(name));
}

// Null when the system's keychain is in use.
std::shared_ptr<InMemoryCredentialStore> memory_keychain;

Json agent_subscriptions() {
    Json records = Json::array();
    for (const agent::SubscriptionSummary& record : agent::list_agent_subscriptions())
        records.push_back(Json{{"id", record.id}, {"window", record.window_label}, {"projectId", record.project_id}});
    return records;
}

Json inspected(const std::string& what) {
    if (what == "analyticsEpoch") return analytics_epoch();
    if (what == "agentSubscriptions") return agent_subscriptions();
    if (what != "keychain" || !memory_keychain) return nullptr;
    Json items = Json::object();
    for (const auto& [account, secret] : memory_keychain->items) items[account] = secret;
    return items;
}

desktop::DialogAnswer scripted_answer(const Json& paths) {
    if (!paths.is_array()) return std::nullopt;
    std::vector<fs::path> chosen;
    for (const Json& path : paths)
        if (path.is_string()) chosen.emplace_back(path.get<std::string>());
    return chosen;
}

void handle_request(std::uint64_t id, const std::string& line, RecordingDesktopHandle& handle,
                    FakePlatformServices& platform) {
    auto parsed = parse_json(line);
    if (!parsed.ok() || !parsed->is_object()) {
        print_line(Json{{"id", id}, {"error", "harness: a request is one JSON object"}});
        return;
    }
    const Json& request = *parsed;
    const Json* args = json_member(request, "args");
    if (const std::string* operation = json_string_member(request, "operation")) {
        Json call{{"operation", *operation}, {"args", args ? *args : Json::object()}};
        invoke(id, "native_call", std::move(call), "main");
    } else if (const std::string* command = json_string_member(request, "command")) {
        invoke(id, *command, args ? *args : Json::object(), text_member(request, "window", "main"));
    } else if (const std::string* item = json_string_member(request, "menu")) {
        desktop::handle_menu_event(handle, *item);
        print_line(Json{{"id", id}, {"ok", nullptr}});
    } else if (const std::string* kind = json_string_member(request, "windowEvent")) {
        const std::string label = text_member(request, "window", "main");
        if (*kind == "destroyed") handle.close_window(label);
        print_line(Json{{"id", id}, {"ok", nullptr}});
        using Kind = desktop::WindowEvent::Kind;
        desktop::handle_window_event({label, *kind == "destroyed" ? Kind::destroyed : Kind::other});
    } else if (const Json* answer = json_member(request, "dialogAnswer")) {
        platform.dialogs->answer_next(scripted_answer(*answer));
        print_line(Json{{"id", id}, {"ok", nullptr}});
    } else if (json_member(request, "analyticsTick")) {
        const bool handled = analytics_ticks->fire_and_wait();
        print_line(handled ? Json{{"id", id}, {"ok", nullptr}} : Json{{"id", id}, {"error", "harness: no tick"}});
    } else if (const std::string* what = json_string_member(request, "inspect")) {
        print_line(Json{{"id", id}, {"ok", inspected(*what)}});
    } else {
        print_line(Json{{"id", id}, {"error", "harness: unknown request"}});
    }
}

int run(bool system_keychain) {
    cli::register_services();
    desktop::set_analytics_worker_setup_for_testing({.ticks = analytics_ticks});
    if (!system_keychain) {
        memory_keychain = std::make_shared<InMemoryCredentialStore>();
        online::set_stock_credential_store(memory_keychain);
    }
    desktop::set_agent_turn_cancel_for_testing(
        [] { print_line(Json{{"agentCancel", {{"cancelMarkers", cancel_markers()}}}}); });
    FakePlatformServices platform(print_line);
    desktop::set_graphic_cache_renderer(
        [](const std::string& project_id, const std::string& asset_id, const std::string& frames_path) {
            print_line(Json{{"graphicRender",
                             {{"projectId", project_id}, {"assetId", asset_id}, {"framesPath", frames_path}}}});
        });
    auto handle = std::make_shared<RecordingDesktopHandle>(print_line);
    if (auto setup = desktop::run_desktop_setup(handle); !setup.ok()) {
        print_line(Json{{"setup", {{"error", setup.error().message()}}}});
        return 1;
    }
    print_line(Json{{"setup", {{"ok", true}}}});
    std::string line;
    std::uint64_t id = 0;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        handle_request(++id, line, *handle, platform);
    }
    pending.wait_for_all();
    return 0;
}

}  // namespace
}  // namespace vantrel::testing

int main(int argc, char** argv) {
    const bool system_keychain = argc > 1 && std::string_view(argv[1]) == "--system-keychain";
    if (argc > 1 && !system_keychain) {
        vantrel::cli::register_services();
        vantrel::cli::run_application(argc, argv);
    }
    const int status = vantrel::testing::run(system_keychain);
    vantrel::cli::shut_down_runtime(std::chrono::steady_clock::now() + vantrel::cli::kShutdownGrace);
    vantrel::media::stop_local_jobs();
    vantrel::cli::exit_process(status);
}
