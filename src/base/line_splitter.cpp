/*
 * Each call consumes input through at most one line feed; the unfinished line and the skipping
 * state carry over, so a line may span several chunks.
 */
#include "base/line_splitter.h"

namespace vantrel {

Result<std::optional<std::string>> LineSplitter::take_line(std::string_view& bytes) {
    const auto feed = bytes.find('\n');
    const auto take = feed == std::string_view::npos ? bytes.size() : feed + 1;
    const std::string_view piece = bytes.substr(0, take);
    bytes.remove_prefix(take);
    if (skipping_) {
        skipping_ = feed == std::string_view::npos;
        return std::optional<std::string>();
    }
    if (line_.size() + piece.size() > max_line_bytes_) {
        line_.clear();
        // If the feed is in this piece, the overlong line is already over and nothing remains to
        // skip.
        skipping_ = feed == std::string_view::npos;
        return Error(too_long_message_);
    }
    line_.append(piece);
    if (feed == std::string_view::npos) return std::optional<std::string>();
    return std::optional<std::string>(std::exchange(line_, std::string()));
}

}  // namespace vantrel
