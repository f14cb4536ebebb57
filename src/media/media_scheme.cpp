/*
 * Answers one web view request for a project's media file with a complete response held in memory.
 * The path is split and resolved to a file, an inclusive byte window is chosen from the Range
 * header and the file's size and type, and that window is read into the body. Errors on the way
 * collapse into the default 404, while a window outside the file becomes a 416. The asynchronous
 * entry point runs the blocking one on its own thread.
 */
#include "media/media_scheme.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <strings.h>
#include <thread>
#include <unistd.h>

#include "base/number_parse.h"
#include "base/result.h"
#include "media/http_range.h"
#include "media/media_content_type.h"
#include "media/media_file_resolution.h"

namespace vantrel::media {
namespace {

// One response never carries more than this; larger media are fetched in windows.
constexpr std::uint64_t response_window_bytes = 16 * 1024 * 1024;

// Both ends are inclusive, so 0 to 0 is one byte. `partial` selects 206 with a Content-Range over
// a plain 200.
struct Window {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool partial = false;
};

// The first Range header decides, whatever its case. An unusable value counts as no header at all,
// and later ones are not looked at.
std::optional<std::string> usable_range_header(const HeaderList& headers) {
    for (const auto& [name, value] : headers)
        if (::strcasecmp(name.c_str(), "range") == 0)
            return is_usable_range_value(value) ? std::optional(value) : std::nullopt;
    return std::nullopt;
}

bool is_large_media(std::uint64_t size, std::string_view type) {
    return size > response_window_bytes && (type.starts_with("video/") || type.starts_with("audio/"));
}

// Unlike the server, a start without an end means one window from there, and
// malformed values are errors (404) rather than unsatisfiable ranges.
Result<Window> choose_window(const std::optional<std::string>& range, std::uint64_t size, std::string_view type) {
    if (!range) {
        // The client gets a 206 here without having asked for a range: a 20 MiB video is answered
        // with bytes 0-16777215 of 20971520, which tells the player to fetch the rest.
        if (is_large_media(size, type)) return Window{0, response_window_bytes - 1, true};
        return Window{0, size - 1, false};
    }
    constexpr std::string_view prefix = "bytes=";
    const std::string_view value = *range;
    if (!value.starts_with(prefix)) return Error("无效 Range");
    const std::string_view ranges = value.substr(prefix.size());
    const auto dash = ranges.find('-');
    if (dash == std::string_view::npos) return Error("无效 Range");
    const std::string_view first = ranges.substr(0, dash);
    const std::string_view second = ranges.substr(dash + 1);
    Window window{0, size - 1, true};
    // A suffix counts from the end: "bytes=-500" of 2000 bytes starts at 1500, and a suffix longer
    // than the file starts at 0. "bytes=-0" gives a start equal to the size, which the caller
    // refuses with 416.
    if (first.empty()) {
        const std::uint64_t suffix = TRY(parse_u64(second));
        window.start = suffix > size ? 0 : size - suffix;
    } else {
        window.start = TRY(parse_u64(first));
        if (!second.empty()) window.end = std::min(TRY(parse_u64(second)), size - 1);
    }
    // The start has not been compared with the size yet and may be close to the largest 64-bit
    // value, where the plain sum would wrap to a small end.
    const std::uint64_t last_in_window =
        window.start > UINT64_MAX - (response_window_bytes - 1) ? UINT64_MAX : window.start + response_window_bytes - 1;
    window.end = std::min(window.end, last_in_window);
    return window;
}

Result<std::string> read_window(int fd, std::uint64_t start, std::uint64_t count) {
    if (::lseek(fd, static_cast<off_t>(start), SEEK_SET) < 0) return Error::from_errno(errno);
    std::string body(count, '\0');
    std::size_t filled = 0;
    while (filled < body.size()) {
        const ssize_t n = ::read(fd, body.data() + filled, body.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Error::from_errno(errno);
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    body.resize(filled);
    return body;
}

Result<MediaSchemeResponse> answer(const MediaSchemeRequest& request) {
    const auto segments = media_path_segments(request.path);
    if (segments.size() != 3) return Error("无效媒体路径");
    const auto path = TRY(resolve_served_media_file(segments[0], segments[1], segments[2]));
    const MediaFile file = TRY(MediaFile::open(path));
    const std::uint64_t size = file.size();
    // This must come before choose_window, whose `size - 1` would wrap for an empty file.
    if (size == 0) return Error("空素材");

    const std::string type(media_content_type(path));
    const Window window = TRY(choose_window(usable_range_header(request.headers), size, type));
    MediaSchemeResponse response;
    // Catches a start past the end and reversed ranges such as "bytes=5-2", before the subtraction
    // below could wrap.
    if (window.start >= size || window.end < window.start) {
        response.status = 416;
        response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return response;
    }
    const std::uint64_t count = window.end - window.start + 1;
    // HEAD skips the read but keeps the headers, including the length a GET would announce.
    if (request.method != "HEAD") response.body = TRY(read_window(file.fd(), window.start, count));
    response.status = window.partial ? 206 : 200;
    response.headers = {
        {"Content-Type", type},
        {"Accept-Ranges", "bytes"},
        {"Access-Control-Allow-Origin", "*"},
        {"Content-Length", std::to_string(count)},
    };
    if (window.partial)
        response.headers.emplace_back("Content-Range", "bytes " + std::to_string(window.start) + "-" +
                                                           std::to_string(window.end) + "/" + std::to_string(size));
    return response;
}

}  // namespace

MediaSchemeResponse handle_media_scheme_request(const MediaSchemeRequest& request) {
    auto response = answer(request);
    if (!response.ok()) return MediaSchemeResponse{};
    return std::move(response).value();
}

void answer_media_scheme_request(MediaSchemeRequest request, std::function<void(MediaSchemeResponse)> responder) {
    // The thread outlives this call, so it owns the request and the responder. The responder
    // therefore runs on that thread, not on the caller's.
    std::thread([request = std::move(request), responder = std::move(responder)] {
        responder(handle_media_scheme_request(request));
    }).detach();
}

}  // namespace vantrel::media
