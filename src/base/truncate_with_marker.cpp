/*
 * Cuts by bytes, then steps back to a character's first byte; the marker comes on top of
 * `max_bytes`, so a cut result can be longer than that limit.
 */
#include "base/truncate_with_marker.h"

namespace vantrel {

namespace {
bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
}  // namespace

std::size_t utf8_prefix_boundary(std::string_view text, std::size_t max_bytes) {
    if (max_bytes >= text.size()) return text.size();
    // `text[cut]` is the first byte dropped: "aé" cut at 2 steps back to 1.
    std::size_t cut = max_bytes;
    while (cut > 0 && is_continuation_byte(text[cut])) --cut;
    return cut;
}

std::string truncate_with_marker(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return std::string(text);
    std::string out(text.substr(0, utf8_prefix_boundary(text, max_bytes)));
    out += '\n';
    out += "[后续内容已省略，请按需读取相关部分。]";
    return out;
}

}  // namespace vantrel
