#pragma once
// Cuts a byte stream into lines for the JSON-lines peers (the MCP server's
// input, the ACP agents' output): a line is every byte up to and including
// the next line feed, and may be at most a given number of bytes long.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace vantrel {

class LineSplitter {
public:
    // `max_line_bytes` counts the line feed; `too_long_message` is the error
    // of a line that passes it.
    LineSplitter(std::size_t max_line_bytes, std::string too_long_message)
        : max_line_bytes_(max_line_bytes), too_long_message_(std::move(too_long_message)) {}

    // Moves bytes from the front of `bytes` into the line being read, up to
    // and including the first line feed: the completed line when one was
    // taken, nothing when all of `bytes` belongs to an unfinished line. Fails
    // as soon as the line being read passes the limit; the rest of that line,
    // up to its feed, is then skipped, so that the next line starts clean.
    Result<std::optional<std::string>> take_line(std::string_view& bytes);

    // take_line over all of `bytes`, each completed line moved into `emit`.
    template <typename Emit>
    Result<void> push(std::string_view bytes, Emit&& emit) {
        while (!bytes.empty()) {
            auto line = take_line(bytes);
            if (!line.ok()) return std::move(line).error();
            if (*line) emit(std::move(**line));
        }
        return ok();
    }

    // The last line when input ended without a line feed.
    bool has_partial_line() const noexcept { return !line_.empty(); }
    std::string take_partial_line() { return std::exchange(line_, std::string()); }

private:
    std::size_t max_line_bytes_;
    std::string too_long_message_;
    std::string line_;
    bool skipping_ = false;  // inside a line that was too long
};

}  // namespace vantrel
