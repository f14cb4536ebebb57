/*
 * Connects the signal handlers that decide what the web view may load. lock_navigation hooks one
 * view, where a navigation's address is put to PageOrigins and new windows are refused;
 * refuse_downloads hooks the web context, which is where WebKit announces downloads. Both calls
 * only install handlers, so they act on what happens afterwards.
 */
#include "shell/navigation_lock.h"

namespace vantrel::shell {
namespace {

bool admitted_navigation(WebKitNavigationPolicyDecision* decision, const PageOrigins& origins) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    return uri && origins.admits(uri);
}

// TRUE tells WebKit that the decision has been made here; FALSE leaves it to the default handling,
// which lets a response the view can show load.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    const auto& origins = *static_cast<const PageOrigins*>(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            if (admitted_navigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision), origins))
                webkit_policy_decision_use(decision);
            else
                webkit_policy_decision_ignore(decision);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            // What the view cannot show would become a download.
            if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void cancel_download(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

}  // namespace

void lock_navigation(WebKitWebView* view, const PageOrigins& origins) {
    // The handler gets this very address, not a copy; the cast is needed because signal data is a
    // non-const pointer, and the handler reads it back as const.
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), const_cast<PageOrigins*>(&origins));
    g_signal_connect(view, "create", G_CALLBACK(refuse_new_window), nullptr);
}

void refuse_downloads(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(cancel_download), nullptr);
}

}  // namespace vantrel::shell
