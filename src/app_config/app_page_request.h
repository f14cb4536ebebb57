#pragma once
// Serving the window's own pages from the embedded store: what the shell
// answers for its page scheme.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_config/embedded_asset_store.h"

namespace vantrel::app_config {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct AppPageResponse {
    unsigned status = 404;
    HeaderList headers;
    std::string body;
};

// `path` is the request's URL path. It loses a trailing "/" and is
// percent-decoded; then, first hit wins: the path, the path with ".html",
// the path with "/index.html", "index.html". So a folder, an unknown path or
// one that differs only in letter case gets the page. Every answer carries
// its Content-Type; an HTML one also `policy` with the page's script
// sources added. 404 only when not even "index.html" can be produced.
AppPageResponse serve_app_request(const EmbeddedAssetStore& store, std::string_view policy, std::string_view path);

}  // namespace vantrel::app_config
