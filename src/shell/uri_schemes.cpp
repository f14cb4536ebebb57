/*
 * Serves the web view's requests for the two custom schemes. Each handler takes a reference on the
 * request and has the answer made elsewhere, on the blocking pool for pages or by the registered
 * handler for media, then goes through run_on_main_thread so that finish_scheme_request runs
 * there. The register functions hand WebKit the state a handler needs as a plain user data
 * pointer, and declare the scheme secure and CORS-enabled.
 */
#include "shell/uri_schemes.h"

#include <boost/asio/post.hpp>

#include "app_config/app_page_request.h"
#include "base/runtime.h"
#include "shell/main_thread.h"
#include "shell/scheme_response.h"

namespace vantrel::shell {
namespace {

void answer_page_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& app = *static_cast<const app_config::ApplicationContext*>(data);
    // The answer comes after this callback has returned, so the request needs a reference of its
    // own to stay alive until then.
    g_object_ref(request);
    // The string belongs to the request, so the task takes a copy; a null path becomes "" because
    // std::string must not be built from null.
    const char* path = webkit_uri_scheme_request_get_path(request);
    // The big files (the CJK fonts) take a while to decompress: never on the
    // main thread.
    asio::post(blocking_pool(), [&app, request, path = std::string(path ? path : "")] {
        app_config::AppPageResponse page =
            app_config::serve_app_request(app.assets, app.config.content_security_policy, path);
        SchemeAnswer answer{.status = page.status, .headers = std::move(page.headers), .body = std::move(page.body)};
        // The lambda is mutable because a const capture would make the second std::move copy the
        // body.
        run_on_main_thread([request, answer = std::move(answer)]() mutable {
            finish_scheme_request(request, std::move(answer));
        });
    });
}

void answer_media_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& handler = *static_cast<const MediaSchemeHandler*>(data);
    g_object_ref(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    // Everything the handler needs is read out of the WebKit request here, so the handler itself
    // can work on another thread.
    media::MediaSchemeRequest media_request{.method = scheme_request_method(request),
                                            .path = path ? path : "",
                                            .headers = scheme_request_headers(request)};
    // The responder has to be called exactly once: until it is called the request stays unanswered
    // and its reference held.
    handler(std::move(media_request), [request](media::MediaSchemeResponse response) {
        SchemeAnswer answer{
            .status = response.status, .headers = std::move(response.headers), .body = std::move(response.body)};
        run_on_main_thread([request, answer = std::move(answer)]() mutable {
            finish_scheme_request(request, std::move(answer));
        });
    });
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, const app_config::ApplicationContext& app) {
    // User data is a non-const pointer, hence the cast; the callback restores the const. There is
    // no destroy function because `app` is only borrowed.
    webkit_web_context_register_uri_scheme(context, kPageScheme, answer_page_request,
                                           const_cast<app_config::ApplicationContext*>(&app), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

void register_media_scheme(WebKitWebContext* context, MediaSchemeHandler handler) {
    // WebKit keeps only a pointer, so the handler moves to the heap, and the destroy function
    // deletes it when WebKit drops the registration.
    webkit_web_context_register_uri_scheme(
        context, kMediaScheme, answer_media_request, new MediaSchemeHandler(std::move(handler)),
        [](gpointer data) { delete static_cast<MediaSchemeHandler*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kMediaScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kMediaScheme);
}

}  // namespace vantrel::shell
