// The commands the page sends: the program's own go to the invoke handler,
// the shell's built-in ones ("plugin:…") are checked against the grant of
// the window and answered here.

#include "app_config/permission_grant.h"
#include "desktop/command_arguments.h"
#include "shell/main_window.h"

namespace vantrel::shell {
namespace {

constexpr std::string_view kBuiltinPrefix = "plugin:";

Result<std::uint64_t> listener_id(const Json& args, std::string_view command, std::string_view key) {
    auto id = TRY(desktop::command_optional_u64(args, command, key));
    if (!id) return Error("command " + std::string(command) + ": missing required key " + std::string(key));
    return *id;
}

// The payload as the page's listeners receive it, null when absent.
std::string event_payload(const Json& args) {
    const Json* payload = json_member(args, "payload");
    return to_compact_json(payload ? *payload : Json());
}

Result<Json> run_builtin(MainWindow& window, const std::string& command, const Json& args) {
    if (command == "plugin:event|listen") {
        const std::string event = TRY(desktop::command_string(args, command, "event"));
        const std::uint64_t handler = TRY(listener_id(args, command, "handler"));
        window.connections().listen(event, handler);
        return Json(handler);
    }
    if (command == "plugin:event|unlisten") {
        const std::string event = TRY(desktop::command_string(args, command, "event"));
        window.connections().unlisten(event, TRY(listener_id(args, command, "eventId")));
        return Json();
    }
    if (command == "plugin:event|emit" || command == "plugin:event|emit_to") {
        // One window: every target is the page itself.
        window.deliver_event(TRY(desktop::command_string(args, command, "event")), event_payload(args));
        return Json();
    }
    if (command == "plugin:window|start_dragging") {
        window.start_dragging();
        return Json();
    }
    if (command == "plugin:window|toggle_maximize" || command == "plugin:window|internal_toggle_maximize") {
        window.toggle_maximize();
        return Json();
    }
    return Error(command + " is not offered on this platform");
}

}  // namespace

void MainWindow::dispatch(std::string command, Json args, std::string invoke_key,
                          std::shared_ptr<desktop::InvokeReply> reply) {
    const char* page = webkit_web_view_get_uri(view_);
    if (!page || !origins_.admits(page)) {
        reply->reject(command + " refused: the calling page is not the application's own");
        return;
    }
    if (command.starts_with(kBuiltinPrefix)) {
        // Whichever admitted origin serves it (the development server's in a
        // development build), the page is the application's own content.
        const app_config::BuiltinCommandCall call{.command = command,
                                                  .window_label = label(),
                                                  .webview_label = label(),
                                                  .origin = app_config::app_page_origin,
                                                  .invoke_key = invoke_key};
        if (auto checked = app_config::check_builtin_command(options_.app->permissions.grant, invoke_key_, call);
            !checked.ok()) {
            reply->reject(checked.error().message());
            return;
        }
        Result<Json> answer = run_builtin(*this, command, args);
        if (answer.ok()) reply->resolve(std::move(answer).value());
        else reply->reject(answer.error().message());
        return;
    }
    if (invoke_key != invoke_key_) {
        reply->reject(command + " refused: the invoke key does not match");
        return;
    }
    // User data travels in native_call: only the other commands carry channels.
    if (command != "native_call") args = connections_.adopt_channels(std::move(args));
    desktop::InvokeMessage message{.command = command, .args = std::move(args), .window_label = label(), .reply = reply};
    if (!options_.invoke(std::move(message))) reply->reject(desktop::unknown_command_message(command));
}

}  // namespace vantrel::shell
