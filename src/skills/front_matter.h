#pragma once
// A skill file's YAML front matter and Markdown body.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::skills {

struct SkillText {
    // The front matter's lines byte for byte; none without an opening "---".
    std::optional<std::string> front_matter;
    // Everything after the closing line (the whole text without front matter).
    std::string_view body;
};

// Leading U+FEFF are dropped; a first line "---" opens the front matter and
// the next "---" or "..." line closes it (trailing white space ignored on
// both), else "YAML frontmatter 未闭合". `text` must be valid UTF-8 and
// outlive the result.
Result<SkillText> split_front_matter(std::string_view text);

}  // namespace vantrel::skills
