/*
 * Turns a pipe into lines by feeding buffered bytes to the caller's splitter and reading another
 * chunk only once the buffer is used up. A caller polls until it is told to wait, awaits
 * readability, then polls again. The unfinished line lives in the splitter, so the same one must
 * be passed each time.
 */
#include "agent/agent_output.h"

#include <string_view>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>

namespace vantrel::agent {

namespace {
constexpr std::size_t kReadChunkBytes = 65536;
}

AgentOutput::AgentOutput(Pipe pipe) : pipe_(std::move(pipe)) {
    boost::system::error_code ignored;
    if (pipe_.is_open()) pipe_.non_blocking(true, ignored);
}

Result<OutputState> AgentOutput::poll_line(LineSplitter& splitter, std::string& line) {
    for (;;) {
        if (offset_ < buffered_.size()) {
            std::string_view rest(buffered_.data() + offset_, buffered_.size() - offset_);
            const std::size_t before = rest.size();
            auto taken = splitter.take_line(rest);
            // take_line shortens rest by what it consumed: 100 bytes before and 60 after move the
            // offset by 40. This comes before the error check, so bytes of a rejected line are not
            // fed twice.
            offset_ += before - rest.size();
            if (offset_ == buffered_.size()) {
                buffered_.clear();
                offset_ = 0;
            }
            if (!taken.ok()) return std::move(taken).error();
            if (*taken) {
                line = std::move(**taken);
                return OutputState::line;
            }
            continue;
        }
        if (ended_ || !pipe_.is_open()) {
            ended_ = true;
            // Last bytes without a line feed are handed out as one final line; the call after that
            // reports the end.
            if (!splitter.has_partial_line()) return OutputState::ended;
            line = splitter.take_partial_line();
            return OutputState::line;
        }
        buffered_.resize(kReadChunkBytes);
        boost::system::error_code error;
        const std::size_t count = pipe_.read_some(asio::buffer(buffered_.data(), buffered_.size()), error);
        // Cuts the buffer to the bytes really read, so filler is never split as data.
        buffered_.resize(count);
        if (count > 0) continue;
        if (error == asio::error::eof) {
            ended_ = true;
            continue;
        }
        if (error == asio::error::would_block || error == asio::error::try_again) return OutputState::waiting;
        if (error == asio::error::interrupted) continue;
        return Error(error.message());
    }
}

Task<void> AgentOutput::wait_readable() {
    auto [error] = co_await pipe_.async_wait(Pipe::wait_read, asio::as_tuple(asio::use_awaitable));
    (void)error;  // the next read reports what went wrong
}

}  // namespace vantrel::agent
