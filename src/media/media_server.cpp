/*
 * Serves media files over HTTP on the loopback interface with coroutines on the shared runtime.
 * Starting opens a listener, publishes a base URL holding a fresh token and spawns the accept
 * loop, which gives each accepted socket its own strand and coroutine. That coroutine parses a
 * request, has the file work done on the blocking pool, writes the head, then streams the body
 * from the file the response owns. The order matters: the file is positioned before the response
 * is built, and the head must be written before the body.
 */
#include "media/media_server.h"

#include <arpa/inet.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/process_hook.h"
#include "base/runtime.h"
#include "base/uuid.h"
#include "media/http_range.h"
#include "media/media_content_type.h"
#include "media/media_file_resolution.h"

namespace vantrel::media {
namespace {

namespace fs = std::filesystem;
using boost::system::error_code;
using tcp = asio::ip::tcp;
using Token = std::shared_ptr<const std::string>;
using namespace asio::experimental::awaitable_operators;

// Bodies are read in chunks of at most 4096 bytes; one trip to the blocking
// pool reads up to 16 of them, since the trip costs more than the reads.
constexpr std::size_t body_chunk_bytes = 4096;
constexpr std::size_t chunks_per_trip = 16;

// The whole file side of a request, blocking: resolution reads project.json,
// then the file is opened, measured and positioned.
MediaResponse answer_from_file(std::string_view project_id, std::string_view kind, std::string_view asset_id,
                               const std::optional<std::string>& range_value, bool head_only) {
    const auto path = resolve_served_media_file(project_id, kind, asset_id);
    // A failed resolution and a failed open give the same 404, so the client cannot tell them
    // apart.
    if (!path.ok()) return empty_media_response(http::status::not_found);
    auto file = MediaFile::open(*path);
    if (!file.ok()) return empty_media_response(http::status::not_found);
    const std::uint64_t size = file->size();

    auto status = http::status::ok;
    // The end is inclusive, so an empty file cannot be expressed as a range. It gets 0 to 0 as a
    // placeholder, and `length` says that nothing is sent.
    ByteRange range{0, size == 0 ? 0 : size - 1};
    std::uint64_t length = size;
    if (range_value) {
        const auto parsed = parse_byte_range(*range_value, size);
        // The refusal carries the file's size, so that the client can ask again with a range that
        // fits.
        if (!parsed) {
            MediaResponse refused = empty_media_response(http::status::range_not_satisfiable);
            refused.head.set("content-range", "bytes */" + std::to_string(size));
            return refused;
        }
        status = http::status::partial_content;
        range = *parsed;
        length = range.end - range.start + 1;
    }
    const bool has_body = !head_only && length > 0;
    // Streaming uses plain reads from the descriptor's current offset, so the start of the range
    // has to be set here. For "bytes=100-199" the offset becomes 100 and the length 100.
    if (has_body && ::lseek(file->fd(), static_cast<off_t>(range.start), SEEK_SET) < 0)
        return empty_media_response(http::status::not_found);

    MediaResponse response;
    response.head.result(status);
    response.head.set("content-type", std::string(media_content_type(*path)));
    response.head.set("accept-ranges", "bytes");
    response.head.set("content-length", std::to_string(length));
    response.head.set("access-control-allow-origin", "*");
    response.head.set("cache-control", "no-store");
    if (status == http::status::partial_content)
        response.head.set("content-range", "bytes " + std::to_string(range.start) + "-" +
                                               std::to_string(range.end) + "/" + std::to_string(size));
    if (has_body) {
        // The file moves into the response, because the connection reads from it long after this
        // function has returned.
        response.body_file.emplace(std::move(file).value());
        response.body_length = length;
    }
    return response;
}

ssize_t read_chunk(int fd, char* data, std::size_t size) {
    for (;;) {
        // A read interrupted by a signal is repeated; errno is looked at only after a failure,
        // since a successful read leaves it meaningless.
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// Fills `size` bytes chunk by chunk; fewer at the end of the file, -1 on error.
ssize_t read_chunks(int fd, char* data, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t n = read_chunk(fd, data + filled, std::min(size - filled, body_chunk_bytes));
        if (n < 0) return -1;
        // End of file is not an error here: the caller sees a short count, and 0 if nothing was
        // left.
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(filled);
}

// False when the file ends early or fails, or the client goes away: the
// response cannot be completed and the connection must close. The next
// chunks are read while the current ones are being sent.
Task<bool> stream_file_body(tcp::socket& socket, const MediaFile& file, std::uint64_t length) {
    using Chunks = std::array<char, body_chunk_bytes * chunks_per_trip>;
    // One buffer is sent while the other is filled, 64 KiB each. They live in the coroutine's
    // frame and so stay valid across its suspensions.
    std::array<Chunks, 2> chunks;
    auto read_next = [&file](Chunks& into, std::uint64_t remaining) {
        // Never asks for more than the range still needs, so bytes after its end are not sent even
        // if the file goes on.
        const std::size_t want = std::min<std::uint64_t>(remaining, into.size());
        return run_blocking([&into, want, fd = file.fd()] { return read_chunks(fd, into.data(), want); });
    };
    std::size_t current = 0;
    ssize_t ready = co_await read_next(chunks[current], length);
    for (;;) {
        if (ready <= 0) co_return false;
        // From here `length` counts the bytes not read yet. For 100000 bytes the first trip reads
        // 65536 and leaves 34464; the second reads those while the first are sent, and the last
        // send then runs alone.
        length -= static_cast<std::uint64_t>(ready);
        error_code ec;
        // Nothing is sent yet: the operation starts when it is awaited below. It writes its
        // outcome to `ec`, which must therefore live until then.
        auto send = asio::async_write(socket, asio::buffer(chunks[current].data(), static_cast<std::size_t>(ready)),
                                      asio::redirect_error(asio::use_awaitable, ec));
        if (length == 0) {
            co_await std::move(send);
            co_return !ec;
        }
        // Waits for both and takes the read's count, the second result. A failed send is stored in
        // `ec` instead of thrown, so it does not cancel a read that is still writing into the
        // other buffer.
        ready = std::get<1>(co_await (std::move(send) && read_next(chunks[1 - current], length)));
        if (ec) co_return false;
        current = 1 - current;
    }
}

// Requests of one connection are answered one after another; no timer, so an
// idle connection stays open until the client closes it.
Task<void> serve_media_connection(tcp::socket socket, Token token) {
    // Kept across requests, because one read may already take in the beginning of the next
    // request.
    boost::beast::flat_buffer buffer;
    for (;;) {
        error_code ec;
        http::request<http::string_body> request;
        co_await http::async_read(socket, buffer, request, asio::redirect_error(asio::use_awaitable, ec));
        // This is also the normal way out, when the client closes the connection between two
        // requests.
        if (ec) break;
        MediaResponse response = co_await handle_media_request(request, *token);
        // Version and keep-alive follow the request, and must be set before the head is
        // serialized. A request with "Connection: close" thus ends the loop after its response.
        response.head.version(request.version());
        response.head.keep_alive(request.keep_alive());
        http::response_serializer<http::empty_body> serializer(response.head);
        // Only the head goes through Beast. The body type is empty, and the bytes announced by the
        // content length follow from the file.
        co_await http::async_write_header(socket, serializer, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        // The head has already promised a length, so after a short body the client could not tell
        // where the next response begins. Closing is the only way to signal it.
        if (response.body_file && !co_await stream_file_body(socket, *response.body_file, response.body_length))
            break;
        if (!response.head.keep_alive()) break;
    }
    error_code ignored;
    socket.shutdown(tcp::socket::shutdown_send, ignored);
}

// Errors that Linux reports from accept for a connection that died while
// queued; they concern that one client, not the listener.
bool is_transient_accept_error(int error) {
    switch (error) {
    case EAGAIN: case EINTR: case ECONNABORTED: case EPROTO: case ENETDOWN: case ENOPROTOOPT:
    case EHOSTDOWN: case ENONET: case EHOSTUNREACH: case EOPNOTSUPP: case ENETUNREACH:
        return true;
    default:
        return false;
    }
}

// Takes ownership of the listener: the acceptor holds it once assigned, and before that a failure
// closes it by hand. One bad client only skips a turn, while other accept errors end the loop.
Task<void> run_media_accept_loop(int listener_fd, Token token) {
    tcp::acceptor acceptor(co_await asio::this_coro::executor);
    error_code ec;
    acceptor.assign(tcp::v4(), listener_fd, ec);
    if (ec) {
        ::close(listener_fd);
        co_return;
    }
    for (;;) {
        // Only waits for a connection to be pending. It may be gone again by the time of the
        // accept, which then reports EAGAIN and leads back here.
        co_await acceptor.async_wait(tcp::acceptor::wait_read, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return;
        // accept4 marks the socket close-on-exec atomically, so no child
        // started meanwhile inherits it.
        const int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (is_transient_accept_error(errno)) continue;
            co_return;
        }
        // One strand per connection keeps its send and read completions from running at the same
        // time, while different connections can still run in parallel.
        auto strand = new_runtime_strand();
        tcp::socket socket(strand);
        socket.assign(tcp::v4(), fd, ec);
        if (ec) {
            ::close(fd);
            continue;
        }
        // A head and its body go out as separate writes; without this the
        // second waits for the client's delayed acknowledgement.
        socket.set_option(tcp::no_delay(true), ec);
        asio::co_spawn(strand, serve_media_connection(std::move(socket), token), asio::detached);
    }
}

// Published once by the first start; every later start is refused.
constinit ProcessHook<std::string> base_url;

// The caller owns the returned descriptor. It is non-blocking, so that an accept with nothing
// queued returns at once instead of holding up a runtime thread.
Result<int> open_loopback_listener() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Error::from_errno(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; local_port reads the choice back after the bind.
    address.sin_port = 0;
    const int reuse = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        // Saved first, because close may overwrite errno.
        const int saved = errno;
        ::close(fd);
        return Error::from_errno(saved);
    }
    return fd;
}

Result<std::uint16_t> local_port(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return Error::from_errno(errno);
    return ntohs(address.sin_port);
}

}  // namespace

MediaResponse empty_media_response(http::status status) {
    MediaResponse response;
    response.head.result(status);
    // The only header: its length, so that the connection can stay open.
    response.head.prepare_payload();
    return response;
}

Task<MediaResponse> handle_media_request(const http::request<http::string_body>& request,
                                                    const std::string& token) {
    const auto segments = media_path_segments(std::string_view(request.target()));
    // The target must be /token/project/kind/asset, exactly four segments. A wrong token gets the
    // same 404 as a missing file, and this is settled before the method is looked at.
    if (segments.size() != 4 || segments[0] != token) co_return empty_media_response(http::status::not_found);
    const bool head_only = request.method() == http::verb::head;
    if (request.method() != http::verb::get && !head_only) {
        MediaResponse refused = empty_media_response(http::status::method_not_allowed);
        refused.head.set("allow", "GET, HEAD");
        co_return refused;
    }
    std::optional<std::string> range_value;
    if (const auto range = request.find(http::field::range); range != request.end()) {
        // An unusable value is dropped, so the client gets the whole file with 200 rather than an
        // error.
        const std::string_view value = range->value();
        if (is_usable_range_value(value)) range_value = std::string(value);
    }
    // Capturing by reference works because this coroutine stays suspended, with its locals alive,
    // until the blocking work is done.
    co_return co_await run_blocking([&] {
        return answer_from_file(segments[1], segments[2], segments[3], range_value, head_only);
    });
}

std::optional<std::string> media_base_url() {
    if (const auto url = base_url.get()) return *url;
    return std::nullopt;
}

Result<void> start_media_server() {
    // A shortcut for the usual repeated start. Two starts at the same moment can both pass it, and
    // set_if_unset below then decides: the loser closes its own listener and reports an error.
    if (media_base_url()) return ok();
    const int fd = TRY(open_loopback_listener());
    const auto port = local_port(fd);
    if (!port.ok()) {
        ::close(fd);
        return port.error();
    }
    auto token = std::make_shared<const std::string>(new_uuid_v4());
    if (!base_url.set_if_unset("http://127.0.0.1:" + std::to_string(*port) + "/" + *token)) {
        ::close(fd);
        return Error("媒体服务已启动");
    }
    // The listener now belongs to the accept loop. It has been listening since before the URL was
    // published, so early connections wait in its queue.
    asio::co_spawn(new_runtime_strand(), run_media_accept_loop(fd, std::move(token)), asio::detached);
    return ok();
}

}  // namespace vantrel::media
