#pragma once
// The loopback media server: HTTP/1.1 on 127.0.0.1 that streams the project
// files the front end names by (project id, kind, asset id), GET and HEAD
// only, single byte ranges, no caching. Every URL carries a random token.

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/runtime.h"
#include "media/media_file_resolution.h"

namespace vantrel::media {

namespace asio = boost::asio;
namespace http = boost::beast::http;

// Binds 127.0.0.1 on a port the system picks, publishes the base URL and
// spawns the accept loop on the shared runtime; returns at once. A second
// start is a no-op.
Result<void> start_media_server();

// "http://127.0.0.1:<port>/<token>" once started.
std::optional<std::string> media_base_url();

struct MediaResponse {
    http::response<http::empty_body> head;
    // The file, positioned at the first byte to send, and how many bytes of
    // it follow the head; absent for HEAD and for empty bodies.
    std::optional<MediaFile> body_file;
    std::uint64_t body_length = 0;
};

// A response with `status`, no headers and no body.
MediaResponse empty_media_response(http::status status);

// Never fails: every failure is a response. Resolution and file work run on
// the blocking pool, so that slow disks never stall other connections.
Task<MediaResponse> handle_media_request(const http::request<http::string_body>& request,
                                        const std::string& token);

}  // namespace vantrel::media
