/*
 * Splits a skill file by walking its lines once with a moving offset; the front matter is copied
 * out, while the body stays a view into the caller's text.
 */
#include "skills/front_matter.h"

#include "base/unicode.h"

namespace vantrel::skills {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trim_end_white_space(std::string_view text) {
    std::size_t end = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        // next_scalar has moved `offset` past the character, so `end` lands behind the last
        // visible one: "--- \r" gives 3, hence "---".
        if (!is_unicode_white_space(next_scalar(text, offset))) end = offset;
    }
    return text.substr(0, end);
}

// The line at `offset` without its line feed; `offset` moves past the feed.
std::string_view take_line(std::string_view text, std::size_t& offset) {
    const std::size_t feed = text.find('\n', offset);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    const std::string_view line = text.substr(offset, end - offset);
    // A last line without a feed moves `offset` to the end of the text, which ends the caller's
    // loop.
    offset = feed == std::string_view::npos ? text.size() : feed + 1;
    return line;
}

}  // namespace

Result<SkillText> split_front_matter(std::string_view text) {
    while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::size_t offset = 0;
    if (text.empty() || trim_end_white_space(take_line(text, offset)) != "---") return SkillText{std::nullopt, text};
    const std::size_t front_start = offset;
    while (offset < text.size()) {
        const std::size_t line_start = offset;
        const std::string_view line = trim_end_white_space(take_line(text, offset));
        if (line == "---" || line == "...") {
            // For "---\na: 1\n---\nB" front_start is 4, line_start 9 and offset 13, giving "a:
            // 1\n" and "B".
            return SkillText{std::string(text.substr(front_start, line_start - front_start)), text.substr(offset)};
        }
    }
    return Error("YAML frontmatter 未闭合");
}

}  // namespace vantrel::skills
