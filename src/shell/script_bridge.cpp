/*
 * Carries the page's messages to the window and the answers back. The user script is injected
 * ahead of the page's own scripts; a message posted to the handler is parsed, paired with a reply
 * object and passed to MainWindow::dispatch. The answer may come later and from another thread,
 * and then hops to the main thread, where WebKit's reply is completed.
 */
#include "shell/script_bridge.h"

#include <memory>

#include "base/json.h"
#include "base/json_fields.h"
#include "shell/main_thread.h"
#include "shell/main_window.h"

namespace vantrel::shell {
namespace {

// Keeps WebKit's reply and the script context its value is made in until
// the answer, which runs on the main thread whatever thread gives it.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;

    // Takes its own references, since the answer may come after the signal handler has returned.
    PendingReply(WebKitScriptMessageReply* r, JSCContext* c) : reply(webkit_script_message_reply_ref(r)), context(c) {
        g_object_ref(context);
    }
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
};

// A value goes back as its JSON text, which the page's interface parses: a
// script value copied across to the web process would lose the order of its
// members.
std::shared_ptr<desktop::InvokeReply> reply_to_page(std::shared_ptr<PendingReply> pending) {
    return std::make_shared<desktop::InvokeReply>(
        [pending](Json value) {
            // The text is made on the answering thread; capturing the shared pending reply keeps
            // it alive until the main thread has run this.
            run_on_main_thread([pending, text = to_compact_json(value)] {
                JSCValue* result = jsc_value_new_string(pending->context, text.c_str());
                webkit_script_message_reply_return_value(pending->reply, result);
                g_object_unref(result);
            });
        },
        [pending](std::string message) {
            run_on_main_thread([pending, message = std::move(message)] {
                webkit_script_message_reply_return_error_message(pending->reply, message.c_str());
            });
        });
}

// The page's interface posts {invokeKey, command, args} as plain JSON data.
Result<Json> read_message(JSCValue* value) {
    // Gives null for a value with no JSON form, otherwise a new string that must be freed here.
    char* text = jsc_value_to_json(value, 0);
    if (!text) return Error("the message is not JSON data");
    Result<Json> message = parse_json(text);
    g_free(text);
    if (!message.ok() || !message->is_object()) return Error("the message is not an object");
    return message;
}

// TRUE tells WebKit that the reply is taken care of, even if it comes later. The reply object is
// made before the message is read, so malformed messages are answered as well.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto& window = *static_cast<MainWindow*>(data);
    auto answer = reply_to_page(std::make_shared<PendingReply>(reply, jsc_value_get_context(value)));
    Result<Json> message = read_message(value);
    if (!message.ok()) {
        answer->reject(message.error().message());
        return TRUE;
    }
    const std::string* command = json_string_member(*message, "command");
    const std::string* key = json_string_member(*message, "invokeKey");
    const Json* args = json_member(*message, "args");
    if (!command) {
        answer->reject("the message names no command");
        return TRUE;
    }
    // Missing args become an empty object and a missing key an empty string, which dispatch then
    // judges like any other key.
    window.dispatch(*command, args ? *args : Json::object(), key ? *key : std::string(), std::move(answer));
    return TRUE;
}

}  // namespace

std::string bridge_user_script(std::string_view invoke_key, const std::vector<std::string_view>& page_scripts) {
    // JSON encoding turns the key into a quoted, escaped script literal. It comes first so that
    // the page scripts can read it as they run.
    std::string script = "window.__VANTREL_INVOKE_KEY__ = " + to_compact_json(Json(std::string(invoke_key))) + ";\n";
    for (std::string_view page_script : page_scripts) {
        script += page_script;
        // Keeps a script that ends in a line comment from swallowing the next one.
        script += '\n';
    }
    return script;
}

void install_script_bridge(WebKitUserContentManager* manager, MainWindow& window, const std::string& user_script) {
    WebKitUserScript* script = webkit_user_script_new(user_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    // Connected before the handler is registered, so no message can arrive without a receiver. The
    // part after "::" must equal kScriptMessageHandler.
    g_signal_connect(manager, "script-message-with-reply-received::vantrel", G_CALLBACK(on_script_message), &window);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kScriptMessageHandler, nullptr);
}

}  // namespace vantrel::shell
