#pragma once
// The shell's two URI schemes: "vantrel", the application's own pages from
// the embedded store, and "vantrel-media", the project media.

#include <functional>

#include <webkit2/webkit2.h>

#include "app_config/application_context.h"
#include "media/media_scheme.h"

namespace vantrel::shell {

inline constexpr const char* kPageScheme = "vantrel";
inline constexpr const char* kMediaScheme = "vantrel-media";

// How a "vantrel-media" request is answered: the responder may be called on
// any thread (media::answer_media_scheme_request has this form).
using MediaSchemeHandler =
    std::function<void(media::MediaSchemeRequest, std::function<void(media::MediaSchemeResponse)>)>;

// Pages are served on the blocking pool with their security policy and
// answered on the main thread. `app` outlives the web context.
void register_page_scheme(WebKitWebContext* context, const app_config::ApplicationContext& app);

void register_media_scheme(WebKitWebContext* context, MediaSchemeHandler handler);

}  // namespace vantrel::shell
