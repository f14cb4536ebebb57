/*
 * Turns a blocking file descriptor into a stream of line events on a detached thread. Each chunk
 * read goes through the splitter, which calls back once per complete line, and each line goes to
 * `deliver`. The stream finishes with one end or failure event, unless `deliver` returns false
 * first, which stops the reader silently.
 */
#include "base/line_input_reader.h"

#include <cerrno>
#include <string_view>
#include <thread>
#include <unistd.h>

#include "base/line_splitter.h"

namespace vantrel {
namespace {

constexpr std::size_t kReadChunkBytes = 8192;

void read_input(int fd, LineSplitter splitter, const DeliverLineInput& deliver) {
    char chunk[kReadChunkBytes];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before any data arrived, so it is simply repeated.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            deliver(InputFailure{Error::from_errno(errno)});
            return;
        }
        if (count == 0) break;
        bool delivered = true;
        auto pushed = splitter.push(std::string_view(chunk, static_cast<std::size_t>(count)),
                                    [&](std::string line) {
                                        // The callback cannot stop the splitter, so after a
                                        // refusal the remaining lines of this chunk are dropped
                                        // here and the loop ends below.
                                        if (delivered) delivered = deliver(InputLine{std::move(line)});
                                    });
        if (!pushed.ok()) {
            deliver(InputFailure{std::move(pushed).error()});
            return;
        }
        if (!delivered) return;
    }
    // Input that ends without a line feed still yields its last line, ahead of the end event.
    if (splitter.has_partial_line() && !deliver(InputLine{splitter.take_partial_line()})) return;
    deliver(EndOfInput{});
}

}  // namespace

void start_line_input_reader(int fd, std::size_t max_line_bytes, std::string too_long_message,
                             DeliverLineInput deliver) {
    // The thread owns its splitter and callback, so nothing refers to the caller's stack after
    // this returns. The descriptor is only borrowed: it is not closed here and must stay open
    // while the thread reads.
    std::thread([fd, splitter = LineSplitter(max_line_bytes, std::move(too_long_message)),
                 deliver = std::move(deliver)]() mutable { read_input(fd, std::move(splitter), deliver); })
        .detach();
}

}  // namespace vantrel
