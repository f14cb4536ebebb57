#pragma once
// The view shows only the application's own pages: a navigation elsewhere,
// a new window and a download are refused.

#include <webkit2/webkit2.h>

#include "shell/page_origins.h"

namespace vantrel::shell {

// `origins` outlives the view.
void lock_navigation(WebKitWebView* view, const PageOrigins& origins);

// Cancels every download the context starts.
void refuse_downloads(WebKitWebContext* context);

}  // namespace vantrel::shell
