#pragma once
// The "vantrel-media" URI scheme: the same files as the loopback server,
// answered in memory for a web view that has no server address yet.
// vantrel-media://asset/<project id>/<kind>/<asset id>, any method, no token.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::media {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct MediaSchemeRequest {
    std::string method;
    std::string path;  // the URI's path; a query, if present, is ignored
    HeaderList headers;
};

struct MediaSchemeResponse {
    unsigned status = 404;
    HeaderList headers;
    std::string body;  // at most 16 MiB
};

// Never fails: every failure is a 404 without headers or body. Blocks on
// project.json and the file.
MediaSchemeResponse handle_media_scheme_request(const MediaSchemeRequest& request);

// What the web view's scheme callback does: answers on a new detached thread
// so that the caller's thread never waits on the disk.
void answer_media_scheme_request(MediaSchemeRequest request,
                                 std::function<void(MediaSchemeResponse)> responder);

}  // namespace vantrel::media
