/*
 * Splits streamed bytes into lines one byte at a time and hands each to end_line, which gathers
 * data until a blank line. Unfinished lines and events stay in the members between calls, so a
 * reader belongs to one stream and its pieces must arrive in order.
 */
#include "builtin_agent/sse_reader.h"

namespace vantrel::builtin_agent {

namespace {
constexpr std::size_t kEventLimitBytes = 16u << 20;
}

Result<std::vector<std::string>> SseReader::feed(std::string_view bytes) {
    std::vector<std::string> events;
    for (const char byte : bytes) {
        if (byte == '\n' && after_cr_) {
            after_cr_ = false;  // the LF of a CR LF
            continue;
        }
        after_cr_ = byte == '\r';
        if (byte == '\n' || byte == '\r') {
            end_line(events);
            continue;
        }
        line_ += byte;
        // Counts the unfinished line too, so a stream without line ends also hits the limit.
        if (line_.size() + data_.size() > kEventLimitBytes) return Error("云服务响应无效");
    }
    return events;
}

void SseReader::end_line(std::vector<std::string>& events) {
    const std::string line = std::move(line_);
    line_.clear();
    if (line.empty()) {
        // Decided by the flag, not by length: an empty "data:" line makes an empty event, a lone
        // blank line none.
        if (has_data_) events.push_back(std::move(data_));
        data_.clear();
        has_data_ = false;
        return;
    }
    if (line.front() == ':') return;
    const std::size_t colon = line.find(':');
    if (std::string_view(line).substr(0, colon) != "data") return;
    std::string_view value = colon == std::string::npos ? std::string_view() : std::string_view(line).substr(colon + 1);
    if (value.starts_with(' ')) value.remove_prefix(1);
    if (has_data_) data_ += '\n';
    data_ += value;
    has_data_ = true;
}

}  // namespace vantrel::builtin_agent
